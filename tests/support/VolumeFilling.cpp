#include "support/VolumeFilling.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm::testing {

namespace fs = std::filesystem;

namespace {

// Whether a folder can still be made on the volume (the probe is removed again).
bool roomForAFolder(const fs::path& volume) {
    const fs::path probe = volume / "probe";
    if (::mkdir(probe.c_str(), 0700) != 0) return errno != ENOSPC && errno != EDQUOT;
    ::rmdir(probe.c_str());
    return true;
}

}  // namespace

std::uint64_t availableBytes(const fs::path& volume) {
    struct statvfs status {};
    ::statvfs(volume.c_str(), &status);
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

bool writeFile(const fs::path& path, std::size_t bytes) {
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const std::vector<char> block(64 * kibibyte, 'x');
    for (std::size_t written = 0; written < bytes;) {
        const ssize_t step = ::write(fd.get(), block.data(), std::min(block.size(), bytes - written));
        if (step <= 0) return false;
        written += static_cast<std::size_t>(step);
    }
    return fd.isOpen() && ::fsync(fd.get()) == 0;
}

void build(const fs::path& path, std::size_t bytes) {
    if (!writeFile(path, bytes)) throw std::runtime_error("could not write " + path.string());
}

// A write is accepted against an estimate (delayed allocation) that writeback may leave partly
// unused, so what writeback frees is filled again with small files.
bool fill(const fs::path& volume) {
    writeFile(volume / "filler", 64 * mebibyte);
    for (int round = 0; round < 64; ++round) {
        const FileDescriptor root(::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ::syncfs(root.get());
        if (!roomForAFolder(volume)) return true;
        for (int small = 0; writeFile(volume / ("filler-" + std::to_string(round) + "-" + std::to_string(small)), 1024);
             ++small) {
        }
    }
    return false;
}

}  // namespace qm::testing
