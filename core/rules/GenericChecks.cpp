/*
 * Runs the checks every unit must pass whatever its rule: granted roots, the path down from the
 * home folder, the inspection's findings, recent changes and running processes. genericChecks
 * calls them in turn, and each only adds blockers to the shared Check, so one pass can report
 * several reasons. The path check walks open descriptors and compares each component with the
 * names its folder really lists, which is what folderNames supplies.
 */
#include "core/rules/GenericChecks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "core/base/CanonicalOrder.h"
#include "core/base/FileDescriptor.h"
#include "core/catalog/L.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/model/InspectionGapMessages.h"
#include "core/rules/ProcessBlockers.h"
#include "core/rules/UnitRecognition.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

// The text of the recent-change blocker speaks of ten minutes; the test itself uses 600 seconds.
constexpr double recentChangeSeconds = 600;
constexpr std::int32_t recentChangeMinutes = 10;

void checkGrantedRoots(Check& check) {
    // No list means no restriction, whereas an empty list grants nothing and ends in the blocker
    // below.
    if (!check.env.grantedRoots) return;
    // Both sides are folded, so a root written with the data-volume prefix grants what lies below it.
    const std::string unitPath = foldingDataVolume(check.unit.path);
    for (const auto& root : *check.env.grantedRoots) {
        const auto folded = foldedPath(root);
        // A root that cannot be folded is passed over and grants nothing.
        if (folded && liesInside(unitPath, *folded)) return;
    }
    check.addBlocker(messages::checkOutsideGrant());
}

// The name on disk that is canonically equal to the component, if any.
std::optional<std::string> nameOnDisk(const std::set<std::string>& names, const std::string& component) {
    // The exact spelling is tried first, which spares the scan. The second look finds a name that
    // differs only in Unicode composition, such as "é" stored as "e" plus an accent, and returns
    // the disk's spelling.
    if (names.contains(component)) return component;
    const std::string wanted = canonicalForm(component);
    const auto found =
        std::ranges::find_if(names, [&](const std::string& name) { return canonicalForm(name) == wanted; });
    if (found == names.end()) return std::nullopt;
    return *found;
}

void checkInspection(Check& check, const ContentInspection& inspection) {
    // Gaps do not end the check, so protected items that were found are reported alongside them.
    if (!inspection.gaps.empty())
        check.addBlocker(messages::checkNotFullyInspected(inspectionGapMessages(inspection.gaps)));
    if (inspection.protectedCount <= 0) return;
    if (inspection.protectedExamples.empty()) {
        check.addBlocker(messages::checkProtectedItems(inspection.protectedCount));
        return;
    }
    const ProtectedMatch& example = inspection.protectedExamples.front();
    // Only the last component is shown: "/a/b/notes.txt" gives "notes.txt". Without a slash, npos
    // + 1 wraps to 0 and the whole text is kept.
    check.addBlocker(messages::checkProtectedItemsWithExample(
        inspection.protectedCount, example.path.substr(example.path.rfind('/') + 1), example.reason));
}

void checkRecentChange(Check& check) {
    double newest = 0;
    bool any = false;
    for (const auto& [relative, identity] : check.manifest) {
        // The first entry replaces the initial 0 instead of competing with it, so times before the
        // epoch, which are negative, are kept.
        newest = any ? std::max(newest, identity.modificationTime) : identity.modificationTime;
        any = true;
    }
    const double now = std::chrono::duration<double>(check.env.now.time_since_epoch()).count();
    // A change 599 seconds ago blocks and one 600 seconds ago does not. A modification time in the
    // future makes the difference negative and blocks too.
    if (now - newest < recentChangeSeconds) check.addBlocker(messages::checkChangedRecently(recentChangeMinutes));
}

}  // namespace

std::optional<std::set<std::string>> folderNames(int folderFD) {
    // The stream takes a descriptor of its own, so the caller's stays open.
    DirectoryStream stream(FileDescriptor(::openat(folderFD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!stream.isOpen()) return std::nullopt;
    std::vector<std::string> names;
    // A listing that breaks off is dropped whole, so callers can tell none, meaning unreadable,
    // from an empty set, meaning an empty folder.
    if (stream.readNames(names) != 0) return std::nullopt;
    return std::set<std::string>(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

std::optional<std::set<std::string>> folderNames(const std::string& path) {
    const FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return std::nullopt;
    return folderNames(folder.get());
}

void checkHomePath(Check& check) {
    const auto components = homeComponents(check.unit.path, check.env.home);
    // No components are left when the unit is the home folder itself, which is refused like a path
    // outside it.
    if (!components || components->empty()) {
        check.addBlocker(messages::pathNotInHome());
        return;
    }
    const auto home = lstatIdentityIfPresent(check.env.home);
    if (!home) {
        check.addBlocker(messages::pathHomeUnexaminable());
        return;
    }
    // Walked through descriptors from the home folder, never following a link on the way.
    FileDescriptor current(::open(check.env.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t index = 0; index < components->size(); ++index) {
        const std::string& component = (*components)[index];
        // Comparing with the listed names catches a wrong letter case, which a case-insensitive
        // volume would accept in an open. A folder that could not be opened or listed ends in the
        // same blocker.
        const auto names = current.isOpen() ? folderNames(current.get()) : std::nullopt;
        const auto name = names ? nameOnDisk(*names, component) : std::nullopt;
        if (!name) {
            check.addBlocker(messages::pathSpelling(component));
            return;
        }
        struct stat status {};
        if (::fstatat(current.get(), name->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            check.addBlocker(messages::pathUnexaminable(component));
            return;
        }
        const FileIdentity identity = identityFromStat(status);
        if (identity.fileType == FileType::symlink) {
            check.addBlocker(messages::pathSymlink(component));
            return;
        }
        // Each component must be on the home folder's device, so a volume mounted anywhere along
        // the path is refused.
        if (identity.device != home->device) {
            check.addBlocker(messages::pathOtherVolume());
            return;
        }
        const bool isLast = index + 1 == components->size();
        // The last component may be a file, so it skips the folder test and is never opened.
        if (isLast) return;
        if (identity.fileType != FileType::directory) {
            check.addBlocker(messages::pathNotAFolderOnWay(component));
            return;
        }
        // O_NOFOLLOW covers a component replaced by a link since the fstatat above: the open
        // fails, and the next turn finds the descriptor closed and adds a blocker.
        current =
            FileDescriptor(::openat(current.get(), name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
}

void genericChecks(Check& check, const ContentInspection& inspection) {
    checkGrantedRoots(check);
    checkHomePath(check);
    checkInspection(check, inspection);
    // Without this stop an empty manifest would leave the newest time at 0, and checkRecentChange
    // would take the unit for long unchanged.
    if (!check.manifest.contains("")) {
        check.addBlocker(messages::checkContentsNotRecorded());
        return;
    }
    checkRecentChange(check);
    addProcessBlockers(check);
}

}  // namespace qm::CleanupRules
