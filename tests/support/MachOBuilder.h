#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::testing {

inline constexpr std::uint32_t cpuArm64 = 0x0100000C;
inline constexpr std::uint32_t cpuX86_64 = 0x01000007;
inline constexpr std::uint32_t mhBundle = 8;

// A thin Mach-O program written byte by byte: the header, then one LC_UUID load command per
// entry of `commandSizes`, declaring that size and taking that many bytes (at least 8), then one
// segment command (LC_SEGMENT_64, or LC_SEGMENT when 32-bit) per entry of `segments` with that
// file range (fileoff, filesize), then `trailing` zero bytes. `ncmds` and
// `sizeofcmds` default to what the commands hold, so a test states only what it bends.
struct ThinMachO {
    bool is64 = true;
    bool bigEndian = false;
    std::uint32_t cputype = cpuArm64;
    std::uint32_t filetype = mhBundle;
    std::vector<std::uint32_t> commandSizes{24};
    std::optional<std::uint32_t> ncmds{};
    std::optional<std::uint32_t> sizeofcmds{};
    std::size_t trailing = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> segments{};
    // The size the segment commands declare and take, when not their full size (72, or 56 when
    // 32-bit); shorter ones hold no file range.
    std::optional<std::uint32_t> segmentCommandSize{};

    std::string bytes() const;
};

// One entry of a universal header.
struct FatEntry {
    std::uint32_t cputype = cpuArm64;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t align = 12;
};

// A universal program: the big-endian header with its entries (32-byte ones when `is64`), and
// each slice's bytes placed at its offset, the gaps zero-filled.
std::string universalMachO(const std::vector<FatEntry>& entries,
                           const std::vector<std::pair<std::uint64_t, std::string>>& slices, bool is64 = false);

// A universal program of well-formed thin slices, one per cputype, each at the next 4096 bytes.
std::string universalOf(const std::vector<std::uint32_t>& cputypes);

}  // namespace qm::testing
