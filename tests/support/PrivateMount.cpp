#include "support/PrivateMount.h"

#include <cerrno>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>

namespace qm::testing {

namespace {

// Makes the mount holding `target` private in this namespace, so what is mounted at `target`
// stays here. Not "/" itself: in a chroot "/" is no mount point and cannot be made private.
// The nearest folder at or above `target` that accepts the change is the one holding it.
bool makeHoldingMountPrivate(const std::string& target) {
    for (std::filesystem::path folder = std::filesystem::absolute(target).lexically_normal();; folder = folder.parent_path()) {
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
        if (errno != EINVAL || folder == folder.parent_path()) return false;
    }
}

}  // namespace

PrivateMount PrivateMount::smallVolume(const std::string& target) {
    return PrivateMount(target, "tmpfs", "tmpfs", 0, "size=1m");
}

PrivateMount PrivateMount::binding(const std::string& source, const std::string& target) {
    return PrivateMount(target, source.c_str(), nullptr, MS_BIND, nullptr);
}

PrivateMount PrivateMount::overlay(const std::string& lower, const std::string& upper, const std::string& work,
                                   const std::string& target) {
    const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    return PrivateMount(target, "overlay", "overlay", 0, options.c_str());
}

PrivateMount::PrivateMount(const std::string& target, const char* source, const char* type, unsigned long flags,
                           const char* options)
    : target_(target) {
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && makeHoldingMountPrivate(target) &&
               ::mount(source, target.c_str(), type, flags, options) == 0;
}

PrivateMount::~PrivateMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace qm::testing
