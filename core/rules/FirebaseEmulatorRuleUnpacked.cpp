/*
 * Compares an unpacked emulator folder with the ZIP lying beside it, from the cheapest test to the
 * dearest. The ZIP must be present and list completely before the manifest is walked, which sorts
 * items into extra, changed by size, or waiting for a checksum. Contents are read only if no
 * blocker stands by then, including those earlier checks put into the same Check. The comparison
 * runs from folder to ZIP, so of the files the ZIP names only the product's start file is required
 * to be present.
 */
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/archive/ZipDirectoryReader.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/rules/FileCRC32.h"
#include "core/rules/FirebaseEmulatorRule.h"
#include "core/rules/NameList.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

// A file of the unpacked folder that matched the ZIP by size, waiting for its CRC-32.
struct Waiting {
    std::string key;
    // The CRC the ZIP states; empty when the listing gives none.
    std::optional<std::uint32_t> crc;
};

// The folders the ZIP names: its folder entries without their "/", and every ancestor of every entry.
std::set<std::string, std::less<>> zipFolders(const ArchiveInspector::Listing& listing) {
    std::set<std::string, std::less<>> folders;
    for (const auto& entry : listing.entries) {
        std::string path = entry;
        if (path.ends_with('/')) {
            path.pop_back();
            folders.insert(path);
        }
        // Cuts one component per turn: "server/views/index.html" adds "server/views", then
        // "server". Archives may leave out folder entries, and without the ancestors such folders
        // would count as extra. A slash at position 0 ends the loop, so an empty path is never
        // added.
        for (auto slash = path.rfind('/'); slash != std::string::npos && slash != 0; slash = path.rfind('/')) {
            path.resize(slash);
            folders.insert(path);
        }
    }
    return folders;
}

void addNamed(Check& check, std::vector<std::string> keys,
              LocalizedMessage (*blocker)(const MessageArgument&, const MessageArgument&, std::int64_t),
              const std::string& zipName) {
    // Lets callers pass their lists unconditionally; an empty list adds no blocker.
    if (keys.empty()) return;
    // Counted before the keys are moved away.
    const auto count = static_cast<std::int64_t>(keys.size());
    check.addBlocker(blocker(zipName, nameList(std::move(keys)), count));
}

}  // namespace

void checkFirebaseUnpacked(const std::string& product, const std::string& version, Check& check) {
    const auto& manifest = check.manifest;
    const auto root = manifest.find("");
    if (root == manifest.end() || root->second.fileType != FileType::directory) {
        check.addBlocker(messages::checkNotAFolder());
        return;
    }
    const std::string zipName = firebaseZipName(product, version);
    // The ZIP is a sibling: a unit at ".../emulators/ui-v4.11.1" is compared with
    // ".../emulators/ui-v4.11.1.zip".
    const std::string zipPath = check.unit.path.substr(0, check.unit.path.rfind('/')) + "/" + zipName + ".zip";
    // Read with lstat, so a link in the ZIP's place counts as missing.
    const auto zipIdentity = lstatIdentityIfPresent(zipPath);
    if (!zipIdentity || zipIdentity->fileType != FileType::regular) {
        check.addBlocker(messages::firebaseZipMissing(zipName));
        return;
    }
    const auto listing = ArchiveInspector::listZip(zipPath);
    if (!listing.isFullyInspected()) {
        check.addBlocker(messages::firebaseZipListingIncomplete(zipName, zipProblems(listing)));
        return;
    }

    const auto folders = zipFolders(listing);
    // The views point into listing.entries, so the listing must outlive this set and stay
    // unchanged.
    std::unordered_set<std::string_view> files;
    for (const auto& entry : listing.entries) {
        if (!entry.ends_with('/')) files.insert(entry);
    }
    std::vector<std::string> extra;
    std::vector<std::string> changed;
    std::vector<Waiting> waiting;  // in ascending key order, as the manifest is
    for (const auto& [key, identity] : manifest) {
        if (key.empty()) continue;
        if (identity.fileType == FileType::directory) {
            // A folder is accepted only where the ZIP has a folder; a folder bearing the name of a
            // file in the ZIP is extra.
            if (!folders.contains(key)) extra.push_back(key);
        } else if (identity.fileType != FileType::regular || !files.contains(key)) {
            extra.push_back(key);
        } else if (listing.size(key) != identity.size) {
            changed.push_back(key);  // a size the ZIP does not give differs too
        } else {
            waiting.push_back({key, listing.crc(key)});
        }
    }
    addNamed(check, std::move(extra), messages::firebaseExtraFiles, zipName);
    const std::string start = firebaseStartFile(product);
    const auto startEntry = manifest.find(start);
    // A start path that exists but is not a regular file is reported here as well as among the
    // extra items.
    if (startEntry == manifest.end() || startEntry->second.fileType != FileType::regular) {
        check.addBlocker(messages::firebaseMarkerMissing(start));
    }

    // Files are read only when nothing else speaks against the unit.
    bool comparisonComplete = false;
    // Size differences are still only in `changed` and not yet a blocker, so both have to be
    // tested.
    if (check.blockers.empty() && changed.empty()) {
        std::vector<std::string> unreadable;
        std::vector<std::uint8_t> buffer;
        for (const auto& file : waiting) {
            // A file whose CRC the ZIP does not state is not read and counts as unreadable, as
            // does one whose reading fails or is cancelled.
            const auto crc =
                file.crc ? fileCRC32(check.unit.path + "/" + file.key, check.env.isCancelled, buffer) : std::nullopt;
            if (!crc) {
                unreadable.push_back(file.key);
            } else if (*crc != *file.crc) {
                changed.push_back(file.key);
            }
        }
        // Has to be taken before the list is moved into addNamed.
        comparisonComplete = unreadable.empty();
        addNamed(check, std::move(unreadable), messages::firebaseUnreadableFiles, zipName);
    }
    // Stays false when the contents were not read, so the matching fact is never claimed on sizes
    // alone. It too must precede the move of `changed`.
    const bool allMatch = comparisonComplete && changed.empty();
    addNamed(check, std::move(changed), messages::firebaseChangedFiles, zipName);
    check.references.push_back({zipPath, zipIdentity, zipListingDigest(listing)});
    if (allMatch) check.facts.push_back(messages::firebaseFactContentsMatch(zipName));
}

}  // namespace qm::CleanupRules
