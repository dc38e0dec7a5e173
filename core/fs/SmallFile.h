#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// The whole contents of a small regular file, opened without following a symbolic link, without
// blocking (a named pipe never stalls the caller) and closed on exec; none when it cannot be
// opened, is no regular file, is larger than `limit` bytes, or does not read back exactly its
// size. `name` is opened relative to the open folder `directoryFD`.
std::optional<std::vector<std::uint8_t>> readSmallFile(int directoryFD, const std::string& name, std::uint64_t limit);
// The same for an absolute path.
std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path, std::uint64_t limit);

}  // namespace qm
