#include "support/PrivateMount.h"

#include <sched.h>
#include <sys/mount.h>

namespace qm::testing {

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
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(source, target.c_str(), type, flags, options) == 0;
}

PrivateMount::~PrivateMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace qm::testing
