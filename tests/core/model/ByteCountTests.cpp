/*
 * Pins how byte counts are shown as text, how their arithmetic behaves at the ends of the unsigned
 * range, and how they are written to and read from JSON.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/model/ByteCount.h"
#include "core/model/Json.h"

namespace qm {
namespace {

// The scaled value picks unit and decimals before rounding: two decimals below 10, one below 100,
// none above. So 9999 is 9.999 kB and prints as `10.00 kB`, and 999999 prints as `1000 kB` instead
// of moving on to `1.00 MB`.
TEST(ByteCountText, DecimalTable) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.00 kB"},
        {1005, "1.00 kB"},  // the double of 1.005 lies just below the half
        {1500, "1.50 kB"},
        {9995, "9.99 kB"},
        {9999, "10.00 kB"},
        {10000, "10.0 kB"},
        {99950, "100.0 kB"},
        {123456, "123 kB"},
        {999999, "1000 kB"},
        {1000000, "1.00 MB"},
        {1234567890, "1.23 GB"},
        {1000000000000000000ULL, "1000 PB"},
        {std::numeric_limits<std::uint64_t>::max(), "18447 PB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ByteCount{bytes}.decimalText(), text) << bytes;
        EXPECT_EQ(ByteCount{bytes}.description(), text) << bytes;
    }
}

// The same rounding with steps of 1024: 1048575 bytes are just under 1024 KiB, so the unit stays
// KiB.
TEST(ByteCountText, BinaryTable) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "1 byte"},      {1023, "1023 bytes"},  {1024, "1.00 KiB"},
        {1536, "1.50 KiB"}, {1048575, "1024 KiB"}, {1048576, "1.00 MiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteCount{bytes}.binaryText(), text) << bytes;
}

TEST(ByteCountText, FormatsWithAnyUnitList) {
    const std::array<std::string_view, 2> units{"b", "k"};
    EXPECT_EQ(formatByteCount(5, units, 10), "5 b");
    EXPECT_EQ(formatByteCount(55, units, 10), "5.50 k");
    // 1234 / 10 is 123.4, which a further step would reduce, but the list has no third unit.
    EXPECT_EQ(formatByteCount(1234, units, 10), "123 k");  // stays in the last unit
}

// Subtraction stops at zero, as in 3 - 5 or 15 - 20, while addition past the largest value starts
// again from zero.
TEST(ByteCountArithmetic, WrapsOnAdditionAndSaturatesOnSubtraction) {
    EXPECT_EQ(ByteCount::fromSigned(-5), ByteCount::zero);
    EXPECT_EQ(ByteCount::fromSigned(7), ByteCount{7});
    EXPECT_EQ(ByteCount{3} - ByteCount{5}, ByteCount{0});
    EXPECT_EQ(ByteCount{5} - ByteCount{3}, ByteCount{2});
    EXPECT_EQ(ByteCount{std::numeric_limits<std::uint64_t>::max()} + ByteCount{1}, ByteCount{0});
    ByteCount total{10};
    total += ByteCount{5};
    EXPECT_EQ(total, ByteCount{15});
    total -= ByteCount{20};
    EXPECT_EQ(total, ByteCount{0});
    EXPECT_LT(ByteCount{1}, ByteCount{2});
}

TEST(ByteCountJson, IsAnObjectWithBytes) {
    EXPECT_EQ(json::Encoder::planDigest().text(ByteCount{4096}), R"({"bytes":4096})");
    // The largest value fits neither a signed 64-bit integer nor exactly a double, so a round trip
    // through either would fail here.
    const ByteCount largest{std::numeric_limits<std::uint64_t>::max()};
    EXPECT_EQ(json::Decoder::iso8601().read<ByteCount>(json::Encoder::shared().text(largest)), largest);
    EXPECT_THROW(json::Decoder::iso8601().read<ByteCount>(R"({"bytes":-1})"), json::DecodingError);
    EXPECT_THROW(json::Decoder::iso8601().read<ByteCount>(R"({})"), json::DecodingError);
}

}  // namespace
}  // namespace qm
