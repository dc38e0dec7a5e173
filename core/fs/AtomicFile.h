#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes whole files so that a reader sees either the old file or the complete new one.
namespace qm::AtomicFile {

// Writes `bytes` to a new temporary file beside `path` (in the same folder, which must exist),
// flushes it to the disk and renames it over `path`. The folder is opened without following a
// symbolic link in its last component, and the temporary file is created exclusively, never
// through a link. On failure the temporary file is removed, `path` is left as it was, and
// FileSystemError is thrown (naming the folder when it cannot be opened, else `path`).
void write(const std::string& path, std::string_view bytes);

// The same, with the bytes made while they are written: `next` is called until it returns false,
// and whatever it appended to the buffer each time is written then, so a large file never has to
// be held whole. An exception from `next` fails the write like a write error.
void write(const std::string& path, const std::function<bool(std::string& buffer)>& next);

}  // namespace qm::AtomicFile
