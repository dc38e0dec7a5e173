/*
 * Turns one statvfs call into byte counts.
 */
#include "core/fs/FreeSpaceMeter.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>

#include "core/fs/FileSystemError.h"

namespace qm {

FreeSpaceSample FreeSpaceMeter::sample(const std::string& volumePath) const {
    struct statvfs status {};
    if (::statvfs(volumePath.c_str(), &status) != 0) {
        throw FileSystemError::fromErrno(errno, volumePath);
    }
    FreeSpaceSample sample;
    // The block counts are in units of f_frsize, so 1000 blocks of 4096 give 4,096,000 bytes;
    // widening first keeps the product from overflowing where the fields have 32 bits.
    sample.available = ByteCount{std::uint64_t{status.f_bavail} * status.f_frsize};
    sample.total = ByteCount{std::uint64_t{status.f_blocks} * status.f_frsize};
    sample.volumePath = volumePath;
    sample.timestamp = std::chrono::system_clock::now();
    return sample;
}

}  // namespace qm
