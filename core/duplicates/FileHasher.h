#pragma once

#include <functional>
#include <string>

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

}  // namespace qm::FileHasher
