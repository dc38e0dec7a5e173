#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qm {

// The integer part of a number of seconds or milliseconds from the options, held within the
// signed 64-bit range: beyond it (infinities included) gives the nearest end, NaN gives 0. Time
// limits thus never overflow; an infinite time-out never runs out.
inline std::int64_t saturatingTruncation(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace qm
