#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace qm {

// Reads up to `size` bytes at `offset` with pread, going on after interruptions and short
// reads until `size` bytes came or the file ended. Returns the count read (less than `size`
// only at the end of the file), or -1 with errno set when a read failed.
ssize_t readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

}  // namespace qm
