#include <gtest/gtest.h>

#include <string>

#include "core/base/UnicodeText.h"

namespace qm {
namespace {

TEST(UnicodeText, TrimmedDropsWhiteSpaceAndLineBreaksAtBothEndsOnly) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"Error: busy\n", "Error: busy"},
        {"\n  two  words \n\n", "two  words"},
        {"\u00a0\u2028text\u3000\u0085", "text"},  // no-break space, line separator, ideographic space, NEL
        {"é\n", "é"},
        {"\xff\n", "\xff"},  // an ill-formed byte ends the trimming, unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimmed(c.text), c.expected);
    }
}

}  // namespace
}  // namespace qm
