/*
 * Turns a byte count into short text by dividing it down to a fitting unit; the decimal and binary
 * forms differ only in unit table and base.
 */
#include "core/model/ByteCount.h"

#include <charconv>

namespace qm {

const std::array<std::string_view, 6> decimalByteUnits{"bytes", "kB", "MB", "GB", "TB", "PB"};
const std::array<std::string_view, 6> binaryByteUnits{"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};

std::string formatByteCount(std::uint64_t count, std::span<const std::string_view> units, std::uint64_t base) {
    if (count < base) {
        // The singular is fixed text, whatever the first unit in `units` is.
        if (count == 1) return "1 byte";
        return std::to_string(count) + " " + std::string(units.front());
    }
    const auto divisor = static_cast<double>(base);
    auto value = static_cast<double>(count);
    std::size_t unit = 0;
    // The bound stops at the last unit even if the value is still `base` or more, so a huge count
    // keeps a long number there.
    while (unit + 1 < units.size()) {
        value /= divisor;
        ++unit;
        if (value < divisor) break;
    }
    // Chosen before rounding: 9996 bytes is 9.996 kB, takes two decimals and prints as "10.00 kB".
    const int precision = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    // to_chars rounds the exact value of the double, as printf does, and ignores the locale.
    char digits[400];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, precision);
    return std::string(digits, result.ptr) + " " + std::string(units[unit]);
}

std::string ByteCount::decimalText() const { return formatByteCount(bytes, decimalByteUnits, 1000); }

std::string ByteCount::binaryText() const { return formatByteCount(bytes, binaryByteUnits, 1024); }

}  // namespace qm
