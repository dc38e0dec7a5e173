/*
 * Checks with read-only system calls whether the current user could move a bundle out of its
 * folder. Moving changes the folder's entries, so bundle and folder are both examined, and the
 * first obstacle found is the one reported.
 */
#include "core/plugins/PluginMovability.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"

namespace qm::PluginRules {

namespace {

// User and system immutable and append-only.
constexpr std::uint32_t lockingFlags = 0x60006;

}  // namespace

std::optional<LocalizedMessage> movabilityBlocker(const std::string& bundlePath) {
    const auto slash = bundlePath.rfind('/');
    // "/A.vst3" has its only slash at 0, where substr would give an empty folder, so "/" is used.
    const std::string folder = slash == 0 || slash == std::string::npos ? "/" : bundlePath.substr(0, slash);
    const auto bundle = lstatIdentityIfPresent(bundlePath);
    const auto parent = lstatIdentityIfPresent(folder);
    if (!bundle || !parent) return L::plugins::rulesMovabilityUnreadable();
    // One locked side is enough, so the flags of both are merged before the test.
    if (((bundle->flags | parent->flags) & lockingFlags) != 0) return L::plugins::rulesMovabilityLocked();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        return L::plugins::rulesMovabilityFolderNotWritable();
    }
    if (::faccessat(AT_FDCWD, bundlePath.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        return L::plugins::rulesMovabilityBundleNotWritable();
    }
    const uid_t user = ::getuid();
    // In a sticky folder, write permission is not enough: the user must own the item or the
    // folder.
    if ((parent->mode & S_ISVTX) != 0 && bundle->uid != user && parent->uid != user) {
        return L::plugins::rulesMovabilitySticky();
    }
    return std::nullopt;
}

}  // namespace qm::PluginRules
