#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace qm::testing {

constexpr std::size_t kibibyte = 1024;
constexpr std::size_t mebibyte = 1024 * kibibyte;

// What a regular user may still write on the volume holding `volume`.
std::uint64_t availableBytes(const std::filesystem::path& volume);

// Writes `bytes` to a new file and syncs it; false when the volume refused them.
bool writeFile(const std::filesystem::path& path, std::size_t bytes);

// The same, throwing std::runtime_error when the volume refused them.
void build(const std::filesystem::path& path, std::size_t bytes);

// Fills the volume at `volume` as the calling user may, with files named "filler…", until no
// folder can be made there. False when it could not be filled that far.
bool fill(const std::filesystem::path& volume);

}  // namespace qm::testing
