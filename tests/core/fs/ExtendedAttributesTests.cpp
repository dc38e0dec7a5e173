/*
 * Checks how extended attributes are read from disk and how two sets of them are compared. The
 * first tests write real attributes with lsetxattr and expect list to return names without their
 * "user." prefix. The comparison tests need no disk: a table gives two sets and the messages
 * expected, in order. Names that are mere bookkeeping must not produce a message.
 */
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fs/ExtendedAttributes.h"
#include "core/fs/FileSystemError.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using ExtendedAttributes::AttributeSet;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Sets the attribute on the path itself, not on a link's target, and throws on failure so that a
// test cannot go on without its precondition.
void setAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value) {
    if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
        throw std::runtime_error("setxattr " + name + " failed: " + std::strerror(errno));
    }
}

TEST(ExtendedAttributesList, ReadsTheUserNamespaceWithoutItsPrefix) {
    // The tree must lie on a file system that stores user attributes, otherwise the calls below
    // would fail.
    testing::FixtureTree tree(testing::FixtureTree::Placement::keepingUserAttributes);
    const auto path = tree.file("file", "x");
    EXPECT_EQ(ExtendedAttributes::list(path), AttributeSet{});

    setAttribute(path, "user.com.apple.metadata:_kMDItemUserTags", "tags");
    setAttribute(path, "user.empty", "");
    // The byte 0xff cannot occur in UTF-8, so the name is repaired with the replacement character
    // U+FFFD, which is the bytes ef bf bd expected below.
    setAttribute(path, "user.bad\xff", "v");
    // Writing this namespace takes the CAP_SYS_ADMIN capability. Without it setAttribute throws
    // and the test fails.
    setAttribute(path, "trusted.kept.out", "t");  // root may write it; it is not the user's metadata
    EXPECT_EQ(ExtendedAttributes::list(path), (AttributeSet{{"com.apple.metadata:_kMDItemUserTags", bytes("tags")},
                                                            {"empty", {}},
                                                            {"bad\xef\xbf\xbd", bytes("v")}}));
}

TEST(ExtendedAttributesList, ReadsALinkItselfAndNamesTheMissingPath) {
    testing::FixtureTree tree(testing::FixtureTree::Placement::keepingUserAttributes);
    const auto target = tree.file("target", "x");
    setAttribute(target, "user.tag", "red");
    const auto link = tree.symlink("link", "target");
    // The target has a tag, so an empty set shows that the link was not followed.
    EXPECT_EQ(ExtendedAttributes::list(link), AttributeSet{});

    const auto missing = tree.path("missing");
    try {
        ExtendedAttributes::list(missing);
        FAIL() << "no error";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::notFound(missing));
    }
}

// One row of the table: two attribute sets and the messages their comparison must give. The text
// in what also becomes part of the test name, so it has to stay unique once other characters are
// turned into underscores.
struct DifferenceCase {
    const char* what;
    AttributeSet first;
    AttributeSet second;
    std::vector<std::pair<std::string, std::string>> messages;  // key, English text
};

class MeaningfulDifferences : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(MeaningfulDifferences, ReportsWhatMatters) {
    const auto& testCase = GetParam();
    std::vector<std::pair<std::string, std::string>> messages;
    // Key and English text are collected in the order reported, so a wrong order fails as well as
    // a wrong message.
    for (const auto& message : ExtendedAttributes::meaningfulDifferences(testCase.first, testCase.second)) {
        messages.emplace_back(message.key, message.english);
    }
    EXPECT_EQ(messages, testCase.messages);
}

// Messages follow the byte order of the attribute names, not the side they are found on. In the
// last case ResourceFork comes before metadata because "R" sorts before "m", and _kMDItemUserTags
// before kMDItemFinderComment because "_" sorts before "k". An ignored name is skipped both when
// its value differs and when one side lacks it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeaningfulDifferences,
    ::testing::Values(
        DifferenceCase{"equal sets", {{"a", bytes("1")}}, {{"a", bytes("1")}}, {}},
        DifferenceCase{"ignored names only",
                       {{"com.apple.quarantine", bytes("q1")}, {"com.apple.FinderInfo", bytes("f")}},
                       {{"com.apple.quarantine", bytes("q2")}},
                       {}},
        DifferenceCase{"tags only in the first",
                       {{"com.apple.metadata:_kMDItemUserTags", bytes("t")}},
                       {},
                       {{"core.fs.metadata.onlyFirst.finderTags", "Only the first copy has Finder tags"}}},
        DifferenceCase{"ordered by name",
                       {{"b.custom", bytes("1")}},
                       {{"b.custom", bytes("2")}, {"a.custom", bytes("x")}},
                       {{"core.fs.metadata.onlySecond.other", "Only the second copy has metadata 'a.custom'"},
                        {"core.fs.metadata.differs.other", "metadata 'b.custom' differs"}}},
        DifferenceCase{"one byte differs",
                       {{"v", bytes("abc")}},
                       {{"v", bytes("abd")}},
                       {{"core.fs.metadata.differs.other", "metadata 'v' differs"}}},
        DifferenceCase{"length differs",
                       {{"v", bytes("ab")}},
                       {{"v", bytes("abc")}},
                       {{"core.fs.metadata.differs.other", "metadata 'v' differs"}}},
        DifferenceCase{
            "named attributes",
            {{"com.apple.ResourceFork", bytes("r")}, {"com.apple.metadata:kMDItemFinderComment", bytes("c")}},
            {{"com.apple.ResourceFork", bytes("R")}, {"com.apple.metadata:_kMDItemUserTags", bytes("t")}},
            {{"core.fs.metadata.differs.resourceFork", "a resource fork differs"},
             {"core.fs.metadata.onlySecond.finderTags", "Only the second copy has Finder tags"},
             {"core.fs.metadata.onlyFirst.finderComment", "Only the first copy has a Finder comment"}}}),
    [](const ::testing::TestParamInfo<DifferenceCase>& testParam) {
        std::string name = testParam.param.what;
        for (auto& character : name) {
            // GoogleTest accepts only letters, digits and underscores here, so "one byte differs"
            // becomes "one_byte_differs". The cast is needed because isalnum is undefined for
            // negative char values.
            if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
        }
        return name;
    });

TEST(ExtendedAttributes, IgnoresTheTenBookkeepingNames) {
    // The size is pinned so that adding or dropping an ignored name, which changes what users are
    // told, has to be done here too.
    EXPECT_EQ(ExtendedAttributes::ignoredForComparison().size(), 10u);
    EXPECT_TRUE(ExtendedAttributes::ignoredForComparison().contains("com.apple.icloud.itemName#PS"));
}

}  // namespace
}  // namespace qm
