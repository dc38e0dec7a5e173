#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/VersionCompare.h"

namespace qm {
namespace {

struct VersionCase {
    std::string a;
    std::string b;
    int expected;
};

TEST(VersionCompare, OrdersDottedVersions) {
    const std::vector<VersionCase> cases{
        {"1.10", "1.9", 1},  // numbers, not texts
        {"1.0", "1", 0},     // a missing piece is 0
        {"1.0.1", "1", 1},
        {"", "0", 0},  // an empty text has no pieces
        {"", "", 0},
        {"1..2", "1.2", 0},  // empty pieces are dropped
        {".1.2.", "1.2", 0},
        {"1.2b", "1.2a", 1},  // letters compare as text
        {"10a", "9a", -1},    // "10a" sorts before "9a"
        {"2", "10", -1},
        {"+3", "3", 0},  // a sign is part of a whole number
        {"-1", "0", -1},
        {"+-1", "0", -1},  // not a number: "+" sorts before "0"
        {"9223372036854775807", "9223372036854775806", 1},
        {"99999999999999999999", "3", 1},  // beyond 64 bits: compared as text
        {"1.2.3", "1.2.4", -1},
        {"caf\xC3\xA9", "cafe\xCC\x81", 0},  // canonically equal texts
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(VersionCompare::compare(entry.a, entry.b), entry.expected) << entry.a << " vs " << entry.b;
        EXPECT_EQ(VersionCompare::compare(entry.b, entry.a), -entry.expected) << entry.b << " vs " << entry.a;
    }
}

}  // namespace
}  // namespace qm
