#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/duplicates/HashCache.h"

// The file "duplicate-hashes.json" of the hash cache: one JSON array of {"key", "sha256"}
// objects in the plain encoder's form (compact, keys sorted).
namespace qm::HashCacheFile {

// Whether the text is a hash as the file holds it: 64 lower-case hexadecimal digits.
bool isHashText(const std::string& text);

// The usable entries of the file at `path` in file order: the first `maxEntries` of those whose
// hash is 64 lower-case hexadecimal digits. Nothing when the file is not a regular file (a
// symbolic link is not followed and a named pipe is not waited on), is larger than
// `maxFileBytes` (also when it grew while being read), cannot be read, or any of its elements
// cannot be decoded.
std::optional<std::vector<HashCache::Entry>> load(const std::string& path, std::uint64_t maxFileBytes,
                                                  std::size_t maxEntries);

// Writes the rows, given in pieces in table order, to `path` atomically (AtomicFile), encoding them
// piece by piece while they are written, so the whole text is never held. Throws FileSystemError
// when the file cannot be written; the old file then stays.
void write(const std::string& path, const std::vector<std::span<const HashCache::Row>>& pieces);

}  // namespace qm::HashCacheFile
