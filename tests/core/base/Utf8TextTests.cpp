#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <string>

#include "core/base/Utf8Text.h"

namespace qm {
namespace {

using namespace std::string_literals;

// What ICU makes of the bytes: the repair the function promises, for ASCII as for the rest.
std::string throughICU(const std::string& bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(text);
    return text;
}

TEST(Utf8Text, RepairedKeepsWellFormedTextAndReplacesEachIllFormedSequence) {
    const std::string replacement = "\xef\xbf\xbd";
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/usr/bin/sleep", "/usr/bin/sleep"},
        {"a\0b"s, "a\0b"s},  // zero bytes are kept
        {"\x01\x7f~", "\x01\x7f~"},
        {"/Users/é/ü", "/Users/é/ü"},
        {"\xff", replacement},
        {"a\xc3", "a" + replacement},                               // cut short
        {"\xed\xa0\x80", replacement + replacement + replacement},  // a surrogate
        {"\xc0\xaf", replacement + replacement},                    // overlong
        {"x\xf4\x90\x80\x80y", "x" + replacement + replacement + replacement + replacement + "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8Repaired(c.bytes), c.expected);
        EXPECT_EQ(utf8Repaired(c.bytes), throughICU(c.bytes));
    }
}

}  // namespace
}  // namespace qm
