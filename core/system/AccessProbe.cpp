/*
 * Turns the outcome of opening a few privacy-guarded folders into one verdict on Full Disk Access.
 * probe() takes the list from locations(), runs the check on each path and sorts its error code
 * into a state; summarize() then counts those states. Nothing is kept between calls, so each probe
 * tests the folders anew.
 */
#include "core/system/AccessProbe.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "core/catalog/L.h"

namespace qm::AccessProbe {

std::vector<Location> locations(const std::string& home) {
    namespace access = L::access;
    return {
        {access::locationDeviceBackupsName(), home + "/Library/Application Support/MobileSync/Backup",
         access::locationDeviceBackupsPurpose()},
        {access::locationTrashName(), home + "/.Trash", access::locationTrashPurpose()},
        {access::locationSafariName(), home + "/Library/Safari", access::locationSafariPurpose()},
        {access::locationSafariContainerName(), home + "/Library/Containers/com.apple.Safari",
         access::locationSafariContainerPurpose()},
        {access::locationMailName(), home + "/Library/Mail", access::locationMailPurpose()},
        {access::locationMessagesName(), home + "/Library/Messages", access::locationMessagesPurpose()},
    };
}

int tryOpenDirectory(const std::string& path) {
    DIR* directory = ::opendir(path.c_str());
    // errno is read at once, before another call can overwrite it.
    if (directory == nullptr) return errno;
    ::closedir(directory);
    return 0;
}

std::vector<ProtectedLocationAccess> probe(const std::string& home,
                                           const std::function<int(const std::string&)>& check) {
    std::vector<ProtectedLocationAccess> accesses;
    for (auto& location : locations(home)) {
        const int error = check(location.path);
        // A folder that does not exist tells nothing about the permission, so it is kept apart
        // from a refusal.
        const auto state = error == 0                            ? AccessState::readable
                           : error == ENOENT || error == ENOTDIR ? AccessState::absent
                                                                 : AccessState::denied;
        // Moved from only after check() has used the path.
        accesses.push_back({std::move(location.name), std::move(location.path), std::move(location.purpose), state});
    }
    return accesses;
}

FullDiskAccessStatus summarize(const std::vector<ProtectedLocationAccess>& accesses) {
    const auto count = [&](AccessState state) {
        return static_cast<std::int64_t>(
            std::count_if(accesses.begin(), accesses.end(), [&](const auto& access) { return access.state == state; }));
    };
    const auto testable = static_cast<std::int64_t>(accesses.size()) - count(AccessState::absent);
    const auto denied = count(AccessState::denied);
    // Must come before the test for no denials: with nothing testable, denied is 0 too and would
    // read as granted.
    if (testable == 0) return FullDiskAccessStatus::unknown();
    if (denied == 0) return FullDiskAccessStatus::granted();
    if (denied == testable) return FullDiskAccessStatus::notGranted();
    // With six locations, one absent and two denied, testable is 5 and this gives partial(3, 2).
    return FullDiskAccessStatus::partial(testable - denied, denied);
}

}  // namespace qm::AccessProbe
