/*
 * Puts EntryPath, a path text with a fixed inline capacity, through its copies, moves, assignments
 * and comparisons. One test runs each pairing of five texts through them; the other compares paths
 * with plain strings and with each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/archive/TarEntryPath.h"

namespace qm {
namespace {

using TarArchive::EntryPath;

// Texts on both sides of the inline capacity: each form must keep every character through a
// copy, a move and both assignments, and leave a moved-from path empty and usable.
TEST(TarEntryPath, KeepsItsTextThroughCopiesMovesAndAssignments) {
    const std::vector<std::string> texts{"", "a", std::string(EntryPath::inlineCapacity, 'i'),
                                         std::string(EntryPath::inlineCapacity + 1, 'h'), std::string(300, 'l')};
    for (const std::string& text : texts) {
        // `other` is what the target holds before it is assigned to, so texts are replaced in both
        // directions across the capacity: 300 characters over 1, and 1 over 300.
        for (const std::string& other : texts) {
            SCOPED_TRACE(std::to_string(text.size()) + " over " + std::to_string(other.size()));
            const EntryPath original(text);
            EntryPath copy(original);
            EntryPath moved(std::move(copy));
            EXPECT_EQ(copy, "");
            EntryPath copyAssigned(other);
            copyAssigned = original;
            EntryPath moveAssigned(other);
            moveAssigned = std::move(moved);
            EXPECT_EQ(moved, "");
            moved = EntryPath(other);
            for (const EntryPath* path : std::vector<const EntryPath*>{&original, &copyAssigned, &moveAssigned}) {
                EXPECT_EQ(path->view(), text);
                EXPECT_EQ(path->size(), text.size());
            }
            EXPECT_EQ(moved, other);
        }
    }
}

TEST(TarEntryPath, ReadsAndComparesAsItsString) {
    const std::string longText = "node-v20.11.1-darwin-arm64/include/node/openssl/archs/darwin64-arm64-cc/buildinf.h";
    const EntryPath shortPath("top/a.txt");
    const EntryPath longPath(longText);
    EXPECT_EQ(std::string(longPath), longText);
    EXPECT_EQ(shortPath + "/", "top/a.txt/");
    EXPECT_TRUE(longPath.starts_with("node-v20.11.1-darwin-arm64/"));
    EXPECT_TRUE(shortPath != std::string("top"));
    // The order is decided at the first difference, 'a' before 'b', although the smaller path is
    // the longer one.
    EXPECT_LT(shortPath, EntryPath("top/b"));
    EXPECT_NE(shortPath, longPath);
    // A default string_view has a null data pointer; the path must take it as an empty text.
    EXPECT_TRUE(EntryPath(std::string_view()).empty());
}

}  // namespace
}  // namespace qm
