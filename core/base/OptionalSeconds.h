#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/base/Hashing.h"

namespace qm {

// A number of seconds or none, in the eight bytes of the number: none is one NaN bit pattern that
// no clock, record or arithmetic gives. It reads, compares and hashes as std::optional<double>;
// any other NaN is a present value, unequal to everything as a double is.
class OptionalSeconds {
public:
    using value_type = double;

    constexpr OptionalSeconds() = default;
    constexpr OptionalSeconds(std::nullopt_t) {}                      // NOLINT(google-explicit-constructor)
    constexpr OptionalSeconds(double seconds) : seconds_(seconds) {}  // NOLINT(google-explicit-constructor)

    bool has_value() const { return std::bit_cast<std::uint64_t>(seconds_) != noneBits; }
    explicit operator bool() const { return has_value(); }
    double& operator*() { return seconds_; }
    const double& operator*() const { return seconds_; }
    double value() const {
        if (!has_value()) throw std::bad_optional_access();
        return seconds_;
    }
    void reset() { seconds_ = none; }

    bool operator==(const OptionalSeconds& other) const {
        if (!has_value() || !other.has_value()) return has_value() == other.has_value();
        return seconds_ == other.seconds_;
    }

private:
    // A signalling NaN with a payload of its own: arithmetic quiets a signalling NaN, and the
    // system's clocks and parsers give finite numbers or the quiet default NaN.
    static constexpr std::uint64_t noneBits = 0x7ff0'6e6f'6e65'0000;
    static constexpr double none = std::bit_cast<double>(noneBits);

    double seconds_ = none;
};

}  // namespace qm

// Hashes as std::optional<double> does: a present/absent marker, then the value.
template <>
struct std::hash<qm::OptionalSeconds> {
    std::size_t operator()(const qm::OptionalSeconds& seconds) const {
        std::size_t seed = seconds ? 1 : 0;
        if (seconds) qm::hashCombine(seed, qm::hashValue(*seconds));
        return seed;
    }
};
