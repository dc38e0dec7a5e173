#pragma once

#include <functional>
#include <string>

#include "core/base/PageAlignedBuffer.h"

// Computes the SHA-256 of one regular file for the duplicate checks, without ever following a
// symbolic link, downloading a cloud-only file or holding off pause and cancel for long.
namespace qm::FileHasher {

// Called after every 8th block of 1 MiB (the shorter last block counted): the scan control's
// checkpoint, which blocks while the scan is paused and throws the cancellation error once it
// is cancelled, or a check of the worker thread's stop token.
using Checkpoint = std::function<void()>;

// The lower-case hexadecimal SHA-256 (64 digits) of the file's contents, read in 128 KiB pieces.
// Throws FileSystemError: the identity step's error, `isSymlink` for anything but a regular
// file, `cloudPlaceholder` for a dataless file (nothing is read), `identityMismatch` when the
// file opened is not the one examined (swapped in between), or the mapped errno of a failed
// open or read. Whatever the checkpoint throws passes through. Never a partial digest.
std::string sha256(const std::string& path, const Checkpoint& checkpoint = {});

// The size of each read: small enough to stay in the core's own cache between read() writing it
// and the hash reading it (1 MiB reads went through memory and hashed a third slower).
inline constexpr std::size_t readBufferSize = 128 << 10;
// The buffer each hash reads into, of that size and page-aligned, so the kernel's copy of each
// read never straddles pages (a plain 128 KiB allocation starts 16 bytes into one).
PageAlignedBuffer makeReadBuffer();

}  // namespace qm::FileHasher
