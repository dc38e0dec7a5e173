/*
 * Holds OptionalSeconds against std::optional<double> for an empty value and for numbers whose
 * equality is unusual, then changes, empties and reads one. Each pair of values is built both
 * ways, and the two kinds must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/OptionalSeconds.h"

namespace qm {
namespace {

// Whatever the number, even zero, a negative zero or NaN, it reads, compares and hashes as the
// std::optional<double> it stands for.
TEST(OptionalSeconds, ComparesAndHashesAsTheOptionalItStandsFor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::optional<double>> values{std::nullopt, 0.0, -0.0, 1.5, -2.25e9, nan};
    for (const auto& first : values) {
        const OptionalSeconds held = first ? OptionalSeconds(*first) : OptionalSeconds();
        ASSERT_EQ(held.has_value(), first.has_value());
        // NaN is unequal even to itself, so reading it back cannot be checked with EXPECT_EQ.
        if (first && !std::isnan(*first)) {
            EXPECT_EQ(*held, *first);
        }
        EXPECT_EQ(hashValue(held), hashValue(first));
        for (const auto& second : values) {
            const OptionalSeconds other = second ? OptionalSeconds(*second) : OptionalSeconds();
            // Both sides are false for NaN against NaN, and true for 0.0 against -0.0.
            EXPECT_EQ(held == other, first == second);
        }
    }
    OptionalSeconds changed = 3.0;
    *changed -= 1;
    EXPECT_EQ(changed, OptionalSeconds(2.0));
    changed.reset();
    EXPECT_FALSE(changed);
    EXPECT_THROW(static_cast<void>(changed.value()), std::bad_optional_access);
}

}  // namespace
}  // namespace qm
