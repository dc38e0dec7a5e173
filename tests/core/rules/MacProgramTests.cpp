/*
 * Tests how isMacProgram tells a Mach-O program from other files: by a header whose load commands
 * or slices lie within the file's length, not by the name or the first four bytes alone. A table
 * feeds it built headers, and a second test gives it paths that are no regular file.
 */
#include <gtest/gtest.h>

#include "core/rules/MacProgram.h"
#include "support/FixtureTree.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using testing::thinMachO;
using testing::universalMachO;

TEST(MacProgram, AProgramIsKnownByItsHeaderLyingWithinTheFile) {
    struct Row {
        std::string name;
        std::string content;
        bool program;
    };
    // The pairs sit on either side of a limit: a slice at 4096 of 100 bytes needs 4196, so 4195 is
    // one too few, and 19 slices pass where 20 do not. Sums must be made without wrapping:
    // 0xFFFFFF00 + 0x200 is 0x100 in 32 bits, which would seem to fit into 4096 bytes.
    const std::vector<Row> rows{
        {"64-bit Mach-O", thinMachO(true, 24, 24), true},
        {"32-bit Mach-O", thinMachO(false, 16, 16), true},
        {"64-bit Mach-O, load commands to the last byte", thinMachO(true, 40, 40), true},
        {"64-bit Mach-O, load commands beyond the file", thinMachO(true, 41, 40), false},
        {"32-bit Mach-O, load commands beyond the file", thinMachO(false, 17, 16), false},
        // 28 + 0xFFFFFFF0 is 12 in 32 bits, which a 40-byte file would hold.
        {"32-bit Mach-O, a command size that wraps 32 bits", thinMachO(false, 0xFFFFFFF0, 12), false},
        {"64-bit Mach-O, the largest command size", thinMachO(true, 0xFFFFFFFF, 8), false},
        {"a header cut short", thinMachO(true, 0, 0).substr(0, 20), false},
        {"universal, 1 slice", universalMachO(false, {{4096, 100}}, 4196), true},
        {"universal 64, 19 slices",
         universalMachO(true, std::vector<std::pair<std::uint64_t, std::uint64_t>>(19, {1024, 1024}), 2048), true},
        {"universal, a slice beyond the file", universalMachO(false, {{4096, 100}}, 4195), false},
        {"universal, an offset and size that wrap 32 bits", universalMachO(false, {{0xFFFFFF00, 0x200}}, 4096), false},
        {"universal 64, an offset and size that wrap 64 bits",
         universalMachO(true, {{0xFFFFFFFFFFFFFF00ULL, 0x200}}, 4096), false},
        {"universal, the slice table cut short", universalMachO(false, {{64, 8}, {72, 8}}, 0).substr(0, 40), false},
        {"universal, 0 slices", universalMachO(false, {}, 64), false},
        {"universal, 20 slices",
         universalMachO(false, std::vector<std::pair<std::uint64_t, std::uint64_t>>(20, {512, 8}), 1024), false},
        {"universal, a huge slice count", std::string("\xCA\xFE\xBA\xBE\xFF\x00\x00\x01", 8), false},
        {"four bytes", std::string("\xCF\xFA\xED\xFE", 4), false},
        {"big-endian Mach-O", std::string("\xFE\xED\xFA\xCF\x00\x00\x00\x07", 8) + std::string(64, '\0'), false},
        {"script", "#!/bin/sh\nexit 0\n", false},
    };
    for (const auto& row : rows) {
        testing::FixtureTree tree;
        EXPECT_EQ(CleanupRules::isMacProgram(tree.file("program", row.content).string()), row.program) << row.name;
    }
}

// The link points to a file that passes, so being a link is what refuses it. The pipe has no
// writer, and a plain open for reading would wait forever; the test would then hang instead of
// failing.
TEST(MacProgram, ALinkOrAPipeNamedLikeAProgramIsNoProgramAndNeverStalls) {
    testing::FixtureTree tree;
    tree.file("real", testing::machOProgram);
    EXPECT_TRUE(CleanupRules::isMacProgram(tree.path("real").string()));
    EXPECT_FALSE(CleanupRules::isMacProgram(tree.symlink("link", "real").string()));
    EXPECT_FALSE(CleanupRules::isMacProgram(tree.fifo("chromedriver").string()));
    EXPECT_FALSE(CleanupRules::isMacProgram(tree.path("missing").string()));
}

}  // namespace
}  // namespace qm
