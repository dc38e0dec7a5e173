#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/execution/JournalLines.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

std::vector<std::string> linesOf(const std::string& path, std::size_t block, bool fromEnd) {
    std::vector<std::string> lines;
    const auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
    const bool read =
        fromEnd ? JournalLines::forEachFromEnd(path, keep, block) : JournalLines::forEach(path, keep, block);
    EXPECT_TRUE(read) << path;
    return lines;
}

// Whatever the block size, both directions give the same lines, the last read backwards; the
// line feed ending the file makes no line of its own, and an overlong line is passed over whole.
TEST(JournalLinesTest, BothDirectionsGiveTheSameLinesWhateverTheBlock) {
    const std::string overlong(JournalLines::longestLine + 1, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    for (const Case& test : std::vector<Case>{
             {"", {}},
             {"a", {"a"}},
             {"a\n", {"a"}},
             {"\n", {""}},
             {"a\nbc", {"a", "bc"}},
             {"a\n\nbc\n", {"a", "", "bc"}},
             {"one\n" + overlong + "\ntwo\n", {"one", "two"}},
             {overlong, {}},
         }) {
        testing::FixtureTree tree;
        const std::string path = tree.file("journal.jsonl", test.text).string();
        std::vector<std::string> reversed(test.lines.rbegin(), test.lines.rend());
        // Blocks of a few bytes split every line somewhere; a long line is split by larger ones.
        const std::vector<std::size_t> blocks = test.text.size() < 64 ? std::vector<std::size_t>{1, 2, 3, 1u << 20}
                                                                      : std::vector<std::size_t>{4093, 1u << 20};
        for (const std::size_t block : blocks) {
            EXPECT_EQ(linesOf(path, block, false), test.lines) << test.text.substr(0, 20) << " by " << block;
            EXPECT_EQ(linesOf(path, block, true), reversed) << test.text.substr(0, 20) << " by " << block;
        }
    }
}

TEST(JournalLinesTest, AMissingFileOrAFolderReadsNothing) {
    testing::FixtureTree tree;
    const auto never = [](std::string_view) { ADD_FAILURE() << "no line"; };
    EXPECT_FALSE(JournalLines::forEach(tree.path("missing").string(), never));
    EXPECT_FALSE(JournalLines::forEachFromEnd(tree.folder("folder").string(), never));
}

}  // namespace
}  // namespace qm
