// Feeds arbitrary bytes to start-up recovery as a damaged removal record: a removal stopped with
// three entries in its staging folder (a file it had noted, a folder holding a file, a link out of
// the tree) is recorded as the removal records it, then the input, past its first three bytes, is
// written over the record at the offset the first two give (the third's low bit cuts the record
// there), with "@", "#" and "%" standing for the run's folder and the identities it holds. Checks that recovery removes at most the noted file and only as noted, puts every other
// entry back inside the parent, follows no link, leaves what is outside alone, and keeps a record
// that cannot be read or still names the parent while its staging folder is there.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalRecovery.h"
#include "fuzz/FuzzFolder.h"

namespace {

namespace fs = std::filesystem;

using qm::fuzz::require;

constexpr std::string_view stagingName = ".quillmoor-removal-00000000fa11ed00";

// The run's folder: the records, a file outside the removal's tree, and the parent folder of the
// stopped removal, made again for every input. Removed when the fuzzer ends.
struct Fixture {
    qm::fuzz::FuzzFolder folder{"fuzz-removal-recovery"};
    const fs::path& root = folder.path;

    Fixture() {
        fs::create_directories(root / "outside");
        std::ofstream(root / "outside" / "precious") << "precious";
        qm::RemovalRecord::useFolder((root / "records").string());
    }
    ~Fixture() { qm::RemovalRecord::useFolder(""); }

    fs::path parent() const { return root / "parent"; }
    fs::path staging() const { return parent() / stagingName; }
    fs::path record() const { return root / "records" / stagingName; }

    std::map<char, std::string> standIns;

    // The stopped removal and its record as the removal wrote it: the record's bytes with the
    // texts that differ from run to run (the folder of the run, the parent's and the noted entry's
    // identities) as one character each, "@", "#" and "%", so that an input means the same in
    // every run; `expand` gives them back.
    std::string stopRemoval() {
        fs::remove_all(parent());
        fs::remove(record());
        fs::create_directories(parent() / "item");
        std::ofstream(parent() / "item" / "kept") << "kept";
        fs::create_directory(staging());
        fs::permissions(staging(), fs::perms::owner_all);
        std::ofstream(staging() / "0") << "noted";
        fs::create_directory(staging() / "1");
        std::ofstream(staging() / "1" / "inner") << "inner";
        fs::create_symlink(root / "outside", staging() / "2");

        const qm::FileIdentity parentIdentity = qm::lstatIdentity(parent().string());
        auto made =
            qm::RemovalRecord::create({parent().string(), root.string(), "item", std::string(stagingName),
                                       static_cast<std::uint64_t>(parentIdentity.device), parentIdentity.inode});
        require(made && made->note({"0", "moved", qm::lstatIdentity((staging() / "0").string())}) == 0);
        std::ifstream file(record(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The room allocated ahead is left out: the input goes over what was written, which ends
        // with the noted entry's identity.
        bytes.resize(bytes.find_last_not_of('\0') + 2);
        const std::size_t identityStart = bytes.rfind('\0', bytes.size() - 2) + 1;
        standIns = {{'@', root.string()},
                    {'#', std::to_string(parentIdentity.device) + " " + std::to_string(parentIdentity.inode)},
                    {'%', bytes.substr(identityStart, bytes.size() - 1 - identityStart)}};
        for (const auto& [mark, text] : standIns) {
            for (std::size_t at = 0; (at = bytes.find(text, at)) != std::string::npos;)
                bytes.replace(at, text.size(), 1, mark);
        }
        return bytes;
    }

    std::string expand(std::string_view bytes) const {
        std::string expanded;
        for (const char character : bytes) {
            const auto standIn = standIns.find(character);
            if (standIn == standIns.end()) {
                expanded += character;
            } else {
                expanded += standIn->second;
            }
        }
        return expanded;
    }

    // Writes the record; returns whether it names another parent than the stopped removal's.
    bool writeRecord(const std::string& bytes) const {
        const qm::FileDescriptor fd(::open(record().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
        require(fd.isOpen() && ::write(fd.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        const qm::FileDescriptor records(::open(record().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto written = qm::RemovalRecord::claim(records.get(), std::string(stagingName));
        require(written.has_value());
        const auto place = written->place();
        return place && place->parentPath != parent().string();
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The files below `folder` by what they hold, and the number of links; links are not followed.
struct Contents {
    std::map<std::string, int> files;
    int links = 0;
};

Contents contentsBelow(const fs::path& folder) {
    Contents contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) {
            ++contents.links;
        } else if (entry.is_regular_file()) {
            std::string bytes;
            std::getline(std::ifstream(entry.path()), bytes);
            ++contents.files[bytes];
        }
    }
    return contents;
}

bool isInside(const std::string& path, const fs::path& folder) { return path.starts_with(folder.string() + "/"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    Fixture& tree = fixture();
    std::string record = tree.stopRemoval();
    const std::size_t offset = (data[0] | std::size_t{data[1]} << 8) % (record.size() + 1);
    const std::string_view patch(reinterpret_cast<const char*>(data) + 3, size - 3);
    record.replace(offset, std::min(patch.size(), record.size() - offset), patch);
    if (data[2] & 1) record.resize(offset + patch.size());
    const bool namesAnotherParent = tree.writeRecord(tree.expand(record));

    qm::RemovalRecovery::recoverAll();
    const auto outcomes = qm::RemovalRecovery::takeOutcomes();
    (void)qm::RemovalRecovery::takeLeft();

    int removed = 0;
    for (const auto& outcome : outcomes) {
        if (outcome.removed) {
            ++removed;
            require(isInside(outcome.path, tree.parent()) && outcome.placedAt.empty());
        } else {
            // A name in other bytes than UTF-8 is told of with U+FFFD in their place.
            require(isInside(outcome.placedAt, tree.parent()) &&
                    (fs::exists(fs::symlink_status(outcome.placedAt)) ||
                     outcome.placedAt.find("\xEF\xBF\xBD") != std::string::npos));
        }
    }
    require(removed <= 1);
    // Only the noted file can have gone; the folder's file, the item's and the link stay.
    std::map<std::string, int> expected{{"inner", 1}, {"kept", 1}};
    if (removed == 0) expected["noted"] = 1;
    const Contents inParent = contentsBelow(tree.parent());
    require(inParent.files == expected && inParent.links == 1);
    const Contents outside = contentsBelow(tree.root / "outside");
    require(outside.files == std::map<std::string, int>{{"precious", 1}} && outside.links == 0);
    if (fs::exists(fs::symlink_status(tree.staging())) && !namesAnotherParent) {
        require(fs::exists(fs::symlink_status(tree.record())));
    }
    return 0;
}
