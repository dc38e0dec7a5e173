#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::CleanupRules {

// The CRC-32 of a regular file's bytes, read in 1 MiB blocks through `buffer` (resized as
// needed, so one buffer serves many files). Opened without following a link and without
// blocking; none for anything but a readable regular file that is not cloud-only, after a read
// error, or once `isCancelled` (asked before every block) says so.
std::optional<std::uint32_t> fileCRC32(const std::string& path, const std::function<bool()>& isCancelled,
                                       std::vector<std::uint8_t>& buffer);

}  // namespace qm::CleanupRules
