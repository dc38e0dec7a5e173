#include "support/PrivateMount.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/base/FileDescriptor.h"

namespace qm::testing {

namespace {

// Makes the mount holding `target` private in this namespace, so what is mounted at `target`
// stays here. Not "/" itself: in a chroot "/" is no mount point and cannot be made private.
// The nearest folder at or above `target` that accepts the change is the one holding it.
bool makeHoldingMountPrivate(const std::string& target) {
    for (std::filesystem::path folder = std::filesystem::absolute(target).lexically_normal();;
         folder = folder.parent_path()) {
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
        if (errno != EINVAL || folder == folder.parent_path()) return false;
    }
}

}  // namespace

PrivateMount PrivateMount::smallVolume(const std::string& target, std::size_t inodes, std::size_t mebibytes) {
    const std::string size = "size=" + std::to_string(mebibytes) + "m";
    const std::string options = inodes == 0 ? size : size + ",nr_inodes=" + std::to_string(inodes);
    return PrivateMount(target, "tmpfs", "tmpfs", 0, options.c_str());
}

PrivateMount PrivateMount::ext4Image(const std::string& image, std::size_t bytes, const std::string& target) {
    const FileDescriptor made(::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!made.isOpen() || ::ftruncate(made.get(), static_cast<off_t>(bytes)) != 0) {
        return PrivateMount(target, "", nullptr, 0, nullptr);
    }
    const std::string make = "mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1";
    const FileDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.isOpen() || std::system(make.c_str()) != 0) return PrivateMount(target, "", nullptr, 0, nullptr);
    const FileDescriptor backing(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    if (!backing.isOpen()) return PrivateMount(target, "", nullptr, 0, nullptr);
    loop_config config{};
    config.fd = static_cast<std::uint32_t>(backing.get());
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;  // the device goes with the mount
    // Tests run side by side may be handed the same free device; the one that loses asks again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) break;
        const std::string device = "/dev/loop" + std::to_string(number);
        const FileDescriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
        if (loop.isOpen() && ::ioctl(loop.get(), LOOP_CONFIGURE, &config) == 0) {
            return PrivateMount(target, device.c_str(), "ext4", 0, nullptr);
        }
        if (errno != EBUSY) break;
    }
    return PrivateMount(target, "", nullptr, 0, nullptr);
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
    if (source[0] == '\0') return;  // nothing to mount: the file system could not be made
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && makeHoldingMountPrivate(target) &&
               ::mount(source, target.c_str(), type, flags, options) == 0;
}

PrivateMount::~PrivateMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace qm::testing
