/*
 * Runs abbreviatedPath over a table of path, home and expected text. The match is by plain
 * characters: case counts and ".." is not resolved.
 */
#include <gtest/gtest.h>

#include "core/base/AbbreviatedPath.h"

namespace qm {
namespace {

// The home must end at a slash or at the end of the path: "/Users/adam/Music" goes on with "m"
// after "/Users/ada", so it stays whole.
TEST(AbbreviatedPathTest, OnlyTheHomeFolderAndWhatIsInsideItAreShortened) {
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/Users/ada", "/Users/ada", "~"},
        {"/Users/ada/Music/Kits", "/Users/ada", "~/Music/Kits"},
        {"/Users/ada/", "/Users/ada", "~/"},
        {"/Users/adam/Music", "/Users/ada", "/Users/adam/Music"},
        {"/Users/ADA/Music", "/Users/ada", "/Users/ADA/Music"},
        {"/Users/ada/../ada/Music", "/Users/ada", "~/../ada/Music"},
        {"/Volumes/Samples", "/Users/ada", "/Volumes/Samples"},
        // A home of "/" or none shortens nothing, not even itself.
        {"/x", "/", "/x"},
        {"/", "/", "/"},
        {"/x", "", "/x"},
        {"", "", ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(abbreviatedPath(test.path, test.home), test.shown) << test.path << " in " << test.home;
    }
}

}  // namespace
}  // namespace qm
