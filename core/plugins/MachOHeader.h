#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/BinaryArchitecture.h"
#include "core/model/BinaryArchitectures.h"

// Tells for which processors a program is built from its Mach-O headers alone (thin or
// universal), and refuses what a music host would not load. Nothing is loaded or run, the file is
// never read in full, every count, size and offset is computed in 64 bits and checked against the
// data before it is used. Expected problems are values: the architectures or the reason.
namespace qm::MachOHeader {

inline constexpr std::uint64_t probeLength = 4096;         // bytes read first, at offset 0
inline constexpr std::uint64_t thinHeaderReadLength = 32;  // bytes read for one thin header
inline constexpr std::uint64_t maxLoadCommandsBytes = 262'144;
inline constexpr std::array<std::uint32_t, 3> loadableFileTypes{2, 6, 8};  // executable, dylib, bundle

using Bytes = std::vector<std::uint8_t>;
// The bytes at `offset`, at most `length` of them (fewer at the end of the data), or none when the
// read failed.
using ReadFunction = std::function<std::optional<Bytes>(std::uint64_t offset, std::uint64_t length)>;

// The architecture of a full 32-bit cputype: arm64, x86_64, or other for any other value.
BinaryArchitecture fromCPUType(std::uint32_t cputype);

// The architectures of a program of `size` bytes, or the reason it is not a loadable Mach-O
// program. Never fails: a failed read is a reason too.
BinaryArchitectures architectures(std::uint64_t size, const ReadFunction& read);

// The full cputype of the thin header at `offset` in a region of `regionSize` bytes (the whole
// file, or one slice), once the header and the sizes of its load commands hold; else the reason.
std::variant<std::uint32_t, LocalizedMessage> thin(std::uint64_t offset, std::uint64_t regionSize,
                                                   const ReadFunction& read);

// The distinct architectures of every slice of a universal file whose first bytes are `probe`;
// any bad slice makes the whole file unrecognised.
std::variant<BinaryArchitectureSet, LocalizedMessage> universal(std::span<const std::uint8_t> probe, bool is64,
                                                                std::uint64_t fileSize, const ReadFunction& read);

// Known, with x86_64 and without arm64: a program that runs on Intel processors only.
bool isIntelOnly(const BinaryArchitectures& architectures);

// Positioned reads of an open file. A failed read gives none and leaves the system's text for its
// error in `error`, which the caller inspects afterwards and must outlive the function.
ReadFunction readFromDescriptor(int fd, std::optional<std::string>& error);

// Reads of bytes in memory, which must outlive the function; never fails.
ReadFunction readFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace qm::MachOHeader
