/*
 * Checks how formatObjects fills object placeholders, in order or by position, and which text it
 * leaves alone.
 */
#include <gtest/gtest.h>

#include "app/model/ObjectFormat.h"

namespace qm {
namespace {

TEST(ObjectFormatTest, ReadsOnlyObjectPlaceholders) {
    const std::vector<std::string> two{"A", "B"};
    // With two arguments, position 3 gives nothing, while positions 0 and 99999 stay as written.
    // Other specifiers and a lone percent sign also stay; a doubled one becomes single.
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> cases{
        {"%@ and %@", two, "A and B"},
        {"%2$@ before %1$@", two, "B before A"},
        {"%1$@%1$@", two, "AA"},
        {"%@ %@ %@", two, "A B "},
        {"%3$@|%0$@|%99999$@", two, "|%0$@|%99999$@"},
        {"100%%", {}, "100%"},
        {"%d %s %n %", two, "%d %s %n %"},
        {"%2$", two, "%2$"},
        {"%", {}, "%"},
        {"", two, ""},
        {"%@", {}, ""},
    };
    for (const auto& [format, arguments, expected] : cases) {
        EXPECT_EQ(formatObjects(format, arguments), expected) << format;
    }
}

}  // namespace
}  // namespace qm
