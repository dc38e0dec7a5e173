#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/model/Json.h"

namespace qm {

// An amount of storage in bytes. Addition wraps modulo 2^64 and never fails; subtraction
// saturates at zero. Shown to the user with decimalText() in every language.
struct ByteCount {
    std::uint64_t bytes = 0;

    static const ByteCount zero;

    // A count from a signed number; every negative value becomes 0.
    static constexpr ByteCount fromSigned(std::int64_t value) {
        return ByteCount{value < 0 ? 0 : static_cast<std::uint64_t>(value)};
    }

    // "1 byte", "999 bytes", "1.50 kB", "1000 kB", "18447 PB": units of 1000.
    std::string decimalText() const;
    // The same with units of 1024: "1023 bytes", "1.50 KiB", "1024 KiB".
    std::string binaryText() const;
    std::string description() const { return decimalText(); }

    constexpr ByteCount& operator+=(ByteCount other) {
        bytes += other.bytes;
        return *this;
    }
    constexpr ByteCount& operator-=(ByteCount other) {
        bytes = other.bytes > bytes ? 0 : bytes - other.bytes;
        return *this;
    }
    friend constexpr ByteCount operator+(ByteCount left, ByteCount right) { return left += right; }
    friend constexpr ByteCount operator-(ByteCount left, ByteCount right) { return left -= right; }

    auto operator<=>(const ByteCount&) const = default;
};
inline constexpr ByteCount ByteCount::zero{0};
QM_JSON_RECORD(ByteCount, bytes)

// The decimal and binary unit tables: "bytes" first, then five units each `base` times larger.
extern const std::array<std::string_view, 6> decimalByteUnits;
extern const std::array<std::string_view, 6> binaryByteUnits;

// A byte count as text: below `base` the plain count and the first unit ("1 byte" for 1);
// otherwise divided by `base` until below it (or the last unit is reached) and printed with 0, 1
// or 2 decimals for values of at least 100, at least 10, or below, with a full stop as decimal
// separator whatever the locale. The unit is chosen before rounding, so 999999 gives "1000 kB".
// `units` must not be empty and `base` must be above 1.
std::string formatByteCount(std::uint64_t count, std::span<const std::string_view> units, std::uint64_t base);

}  // namespace qm
