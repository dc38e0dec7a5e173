/*
 * Tests the path value type, whose checked constructor normalises its text or throws, while the
 * unchecked one and JSON decoding keep the text as given. Parent, components and containment work
 * on the text alone, so none of these paths needs to exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/FileSystemError.h"
#include "core/fs/SafePath.h"
#include "core/model/Json.h"

namespace qm {
namespace {

TEST(SafePathTest, ValidatingNormalisesOrThrows) {
    EXPECT_EQ(SafePath::validating("/a/./b//c/").path, "/a/b/c");
    EXPECT_EQ(SafePath::validating("///").path, "/");
    try {
        SafePath::validating("a/b");
        FAIL() << "a relative path must be refused";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::invalidPath("a/b"));
    }
    EXPECT_THROW(SafePath::validating("/a/../b"), FileSystemError);
    EXPECT_EQ(SafePath::unchecked("a//b").path, "a//b");
    EXPECT_EQ(SafePath::normalize("/x/"), "/x");
}

TEST(SafePathTest, ParentLastComponentAndComponents) {
    const auto path = SafePath::validating("/a/b");
    EXPECT_EQ(path.parent(), SafePath::validating("/a"));
    EXPECT_EQ(SafePath::validating("/a").parent(), SafePath::validating("/"));
    // The root has no parent, so a loop that climbs through parents ends here instead of staying
    // at "/".
    EXPECT_EQ(SafePath::validating("/").parent(), std::nullopt);
    EXPECT_EQ(path.lastComponent(), "b");
    EXPECT_EQ(SafePath::validating("/").lastComponent(), "/");
    EXPECT_EQ(path.components(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SafePath::validating("/").components().empty());
}

TEST(SafePathTest, IsWithin) {
    const auto file = SafePath::validating("/Users/ann/Library/Caches");
    EXPECT_TRUE(file.isWithin(SafePath::validating("/")));
    EXPECT_TRUE(file.isWithin(SafePath::validating("/Users/ann")));
    EXPECT_TRUE(file.isWithin(file));
    EXPECT_FALSE(file.isWithin(SafePath::validating("/Users/an")));
    EXPECT_FALSE(SafePath::validating("/Users/ann").isWithin(file));
    // A plain string is normalised before the comparison. One that cannot be normalised holds
    // nothing, so the answer is false rather than an exception, even for "/Users/../Users/ann",
    // which names a folder above the file.
    EXPECT_TRUE(file.isWithin("/Users//ann/"));
    EXPECT_FALSE(file.isWithin("Users/ann"));
    EXPECT_FALSE(file.isWithin("/Users/../Users/ann"));
}

TEST(SafePathTest, JsonTakesTheTextUnchanged) {
    // Decoding accepts even a relative path, so a decoded value has not been through validation.
    const auto decoded = json::Decoder::iso8601().read<SafePath>(R"({"path":"relative"})");
    EXPECT_EQ(decoded.path, "relative");
    // The digest encoder writes each slash as "\/"; a change in this spelling would change the
    // encoded text of every path.
    EXPECT_EQ(json::Encoder::planDigest().text(SafePath::validating("/a/b")), R"({"path":"\/a\/b"})");
    EXPECT_LT(SafePath::validating("/a"), SafePath::validating("/b"));
    EXPECT_EQ(SafePath::validating("/a/b").description(), "/a/b");
}

}  // namespace
}  // namespace qm
