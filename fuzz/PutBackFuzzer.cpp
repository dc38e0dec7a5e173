// Feeds arbitrary bytes to putting back an item a report says was moved to the Trash, as a
// foreign or edited report would describe it: the input past its first byte is the original path
// and the Trash path, split at a NUL byte, with every "@" standing for the home folder of the
// run; the first byte picks the identity the report gives (that of an entry in the Trash, in the
// home folder, outside it, or none). Checks that the state is always told, that putting back
// fails only with its own errors, moves only an entry directly inside the Trash to a free place
// inside the home folder, and never removes, replaces or reaches anything outside it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/execution/PutBack.h"
#include "core/execution/PutBackError.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "fuzz/FuzzFolder.h"

namespace {

namespace fs = std::filesystem;

using qm::fuzz::require;

// A file outside the home folder, and the home folder with its Trash, made again for every input.
struct Fixture {
    qm::fuzz::FuzzFolder folder{"fuzz-put-back"};
    const fs::path& root = folder.path;

    Fixture() {
        fs::create_directories(root / "outside");
        std::ofstream(root / "outside" / "precious") << "precious";
    }

    fs::path home() const { return root / "home"; }
    fs::path trash() const { return home() / ".Trash"; }

    void reset() const {
        fs::remove_all(home());
        fs::create_directories(trash() / "folder");
        std::ofstream(trash() / "file") << "file";
        std::ofstream(trash() / "folder" / "inner") << "inner";
        fs::create_directories(home() / "Documents");
        std::ofstream(home() / "Documents" / "kept") << "kept";
        fs::create_directory_symlink(root / "outside", home() / "linked");
    }
};

const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

std::string withHome(std::string_view text, const fs::path& home) {
    std::string path;
    for (const char character : text) {
        if (character == '@') {
            path += home.string();
        } else {
            path += character;
        }
    }
    return path;
}

std::optional<qm::FileIdentity> identityPicked(std::uint8_t pick, const Fixture& tree) {
    switch (pick % 5) {
        case 0:
            return qm::lstatIdentity((tree.trash() / "file").string());
        case 1:
            return qm::lstatIdentity((tree.trash() / "folder").string());
        case 2:
            return qm::lstatIdentity((tree.root / "outside" / "precious").string());
        case 3:
            return qm::lstatIdentity((tree.home() / "Documents" / "kept").string());
        default:
            return std::nullopt;
    }
}

// Every entry below `folder`, links not followed, and what each file holds.
std::map<std::string, std::string> contentsBelow(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (entry.is_regular_file() && !entry.is_symlink()) std::getline(std::ifstream(entry.path()), bytes);
        contents[fs::relative(entry.path(), folder).string()] = bytes;
    }
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Fixture& tree = fixture();
    tree.reset();
    const std::string_view paths(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto split = std::min(paths.find('\0'), paths.size());
    qm::TrashedItem item;
    item.originalPath = withHome(paths.substr(0, split), tree.home());
    item.trashPath = withHome(paths.substr(std::min(split + 1, paths.size())), tree.home());
    item.identity = identityPicked(data[0], tree);

    const auto before = contentsBelow(tree.root);
    const std::vector<std::string> trashFolders{tree.trash().string()};
    (void)qm::PutBack::state(item, "/", trashFolders);
    bool moved = false;
    try {
        qm::PutBack::putBack(item, {tree.home().string()}, "/", trashFolders);
        moved = true;
    } catch (const qm::PutBackError&) {
    } catch (const qm::FileSystemError&) {
    }

    auto after = contentsBelow(tree.root);
    if (moved) {
        // One entry of the Trash, with all it holds, is now at a free place inside the home folder.
        const auto trashPath = qm::PathPolicy::normalized(item.trashPath);
        const auto originalPath = qm::PathPolicy::normalized(item.originalPath);
        require(trashPath && originalPath && fs::path(*trashPath).parent_path() == tree.trash());
        const std::string from = fs::path(*trashPath).lexically_relative(tree.root).string();
        const std::string to = fs::path(*originalPath).lexically_relative(tree.root).string();
        require(to.starts_with("home/") && !before.contains(to) && after.contains(to));
        std::map<std::string, std::string> undone;
        for (auto& [path, bytes] : after) {
            const std::string back = path == to || path.starts_with(to + "/") ? from + path.substr(to.size()) : path;
            undone[back] = bytes;
        }
        after = std::move(undone);
    }
    require(after == before);
    return 0;
}
