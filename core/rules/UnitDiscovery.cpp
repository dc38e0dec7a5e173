/*
 * Finds one rule's units by listing its rule folder down to the depth where the units lie, then
 * keeps the paths that unit() recognises as that same kind. candidates() follows the folder
 * layout, and the final word on names stays with unit(). A single UnreadableFolders map is handed
 * through all the listings, so a failed folder yields no entries while its siblings are still
 * visited, and the map leaves with the result.
 */
#include "core/rules/UnitDiscovery.h"

#include <algorithm>
#include <optional>

#include "core/base/CanonicalOrder.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/rules/CleanupUnitNames.h"
#include "core/rules/UnitRecognition.h"

namespace qm::CleanupRules {
namespace {

// Every entry of the folder, of any type; none (recorded unless absent) when it cannot be listed.
std::vector<MeasuredEntry> entries(const std::string& path, UnreadableFolders& unreadable) {
    try {
        return listDirectory(path);
    } catch (const FileSystemError& error) {
        // A folder that vanishes between its parent's listing and its own also ends here, as if it
        // had never been there.
        if (!std::holds_alternative<FileSystemError::NotFound>(error.value())) {
            unreadable.insert_or_assign(path, unreadableMessage(error));
        }
    } catch (const std::exception& error) {
        unreadable.insert_or_assign(path, unreadableMessage(error));
    }
    return {};
}

std::vector<std::string> entryPaths(const std::string& path, UnreadableFolders& unreadable) {
    std::vector<std::string> paths;
    for (auto& entry : entries(path, unreadable)) paths.push_back(std::move(entry.path));
    return paths;
}

std::vector<std::string> candidates(CleanupRuleKind kind, const std::string& root, UnreadableFolders& unreadable) {
    std::vector<std::string> found;
    // Taking the vector by value lets a temporary be moved in, and the move iterators then move
    // its strings rather than copy them.
    const auto append = [&found](std::vector<std::string> more) {
        found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    switch (kind) {
        case CleanupRuleKind::nodeDownload:
            append(subfolders(root + "/bin", unreadable));
            append(subfolders(root + "/src", unreadable));
            break;
        case CleanupRuleKind::maestroDriverCache:
            for (const auto& build : subfolders(root, unreadable)) {
                // Testing the build name before listing keeps unrelated folders from being opened,
                // and so from being reported as unreadable.
                if (!isMaestroDriverBuildName(lastPathComponent(build))) continue;
                for (const auto& derived : subfolders(build, unreadable)) append(entryPaths(derived, unreadable));
            }
            break;
        case CleanupRuleKind::firebaseEmulatorDownload:
            append(entryPaths(root, unreadable));
            break;
        case CleanupRuleKind::seleniumDownload:
            for (const auto& driver : subfolders(root, unreadable)) {
                // Versions lie directly under "manager" but one level deeper, under a platform
                // folder, for a driver: manager/version against driver/platform/version. Without
                // the continue, manager's version folders would be listed as if they were
                // platforms.
                if (lastPathComponent(driver) == "manager") {
                    append(subfolders(driver, unreadable));
                    continue;
                }
                for (const auto& platform : subfolders(driver, unreadable)) append(subfolders(platform, unreadable));
            }
            break;
    }
    return found;
}

}  // namespace

std::vector<std::string> subfolders(const std::string& path, UnreadableFolders& unreadable) {
    std::vector<std::string> folders;
    for (auto& entry : entries(path, unreadable)) {
        if (entry.identity.fileType == FileType::directory) folders.push_back(std::move(entry.path));
    }
    return folders;
}

Discovery discoverUnits(CleanupRuleKind kind, std::string_view home) {
    Discovery discovery;
    const std::string root = std::string(home) + "/" + std::string(rootPath(kind));
    for (auto& path : candidates(kind, root, discovery.unreadable)) {
        // The kind is compared too, since unit() recognises the units of all the rules. The path
        // kept is the one listed, not the folded path inside the unit.
        const auto named = unit(path, home);
        if (named && named->kind == kind) discovery.paths.push_back(std::move(path));
    }
    // Sorting keeps the listing order of the disk out of the result, which matters because
    // Discovery compares its paths in order.
    std::ranges::sort(discovery.paths, [](const std::string& first, const std::string& second) {
        return canonicallyPrecedes(first, second);
    });
    return discovery;
}

LocalizedMessage unreadableMessage(const std::exception& error) {
    // The cast finds a file-system error even behind a plain std::exception reference, so a denial
    // gets its own wording whichever way the caller caught it.
    if (const auto* fileError = dynamic_cast<const FileSystemError*>(&error)) {
        if (fileError->isAccessDenied()) return L::core::hidden::coverageUnreadableAccessDenied();
        return L::core::hidden::coverageUnreadable(fileError->message());
    }
    return L::core::hidden::coverageUnreadable(std::string(error.what()));
}

}  // namespace qm::CleanupRules
