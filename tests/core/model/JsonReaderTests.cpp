/*
 * Holds json::readDocument to the behaviour of nlohmann's parser, which serves as the reference.
 * Each text goes through both; they must agree on whether it is a document at all and, if so, on
 * its value, its printed form and the kinds of its values. No expected results are written down,
 * so a text can be added without working out its outcome. A separate test feeds nesting too deep
 * for a reader that calls itself once per level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/JsonReader.h"

namespace qm {
namespace {

// What nlohmann's own strict parser makes of the text: none where it fails.
std::optional<json::Value> nlohmannDocument(std::string_view text) {
    // The base exception class covers both syntax errors and numbers out of range, such as 1e309,
    // so either counts as a refusal.
    try {
        return json::Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The same document down to the kind of every number and the bytes of every string.
void expectSameAsNlohmann(const std::string& text) {
    const auto expected = nlohmannDocument(text);
    const auto read = json::readDocument(text);
    // A mismatch leaves only this helper, and the remaining texts are still checked. Past this
    // line both results are present or both are absent, which makes the dereferences below valid.
    ASSERT_EQ(read.has_value(), expected.has_value()) << text;
    if (!read) return;
    // Equality alone is too weak: nlohmann treats 0.0 and -0.0 as equal, which the printed form
    // tells apart, and a signed 7 equals an unsigned 7 and prints the same, which only the
    // comparison of kinds reveals.
    EXPECT_EQ(*read, *expected) << text;
    EXPECT_EQ(read->dump(), expected->dump()) << text;
    const auto kinds = [](const json::Value& document) {
        std::string listed;
        // Every value in document order, with its kind.
        std::vector<const json::Value*> pending{&document};
        while (!pending.empty()) {
            // An explicit stack replaces recursion. Children come off last to first, but both
            // documents are walked in the same way, so the two lists stay comparable.
            const auto* value = pending.back();
            pending.pop_back();
            listed += std::to_string(static_cast<int>(value->type()));
            if (value->is_structured()) {
                for (const auto& element : *value) pending.push_back(&element);
            }
        }
        return listed;
    };
    EXPECT_EQ(kinds(*read), kinds(*expected)) << text;
}

TEST(JsonReader, ReadsEveryTextAsNlohmannDoes) {
    // Accepted and refused texts are mixed, since the reference decides. Many come in pairs around
    // a limit: 18446744073709551615 is the largest unsigned 64-bit value and the next number no
    // longer fits. Texts holding a zero byte are built with an explicit length, because a plain
    // literal would be cut at that byte: "{}", the zero and "trailing" make 11.
    const std::vector<std::string> texts{
        // documents
        R"({"a": [1, -2, 3.5, true, false, null, "x"], "b": {}, "c": [], "d": {"e": {"f": [[]]}}})",
        " \t\r\n{\"sp\" \n:\t1 } \n",
        R"("top")",
        "7",
        "-0",
        "0",
        "null",
        "[0,1e2,1E-2,-0.0,2.5e+3]",
        // numbers at the edges of their kinds
        "18446744073709551615",
        "18446744073709551616",
        "9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "1e308",
        "1e309",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "0.1",
        "123456789012345678901234567890",
        // numbers out of form
        "01",
        "-",
        "-a",
        "1.",
        ".5",
        "1e",
        "1e+",
        "+1",
        "0x10",
        "1.5.2",
        "--1",
        "Infinity",
        "NaN",
        // strings
        R"("a\"b\\c\/d\b\f\n\r\t")",
        R"("\u0041\u00e9\u65e5\uD83C\uDFB9\u0000z")",
        "\"é 日本 🎹\"",
        R"("\uDC00")",
        R"("\uD800")",
        R"("\uD800\u0041")",
        R"("\uD800x")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x")",
        "\"tab\there\"",
        "\"line\nbreak\"",
        "\"\x7f\"",
        "\"unterminated",
        "\"\\",
        "\"\x80\"",
        "\"\xC0\xAF\"",
        "\"\xE0\x80\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xE2\x82\"",
        "\"\xC3\xA9\"",
        // structure
        "",
        " ",
        "{",
        "}",
        "[",
        "]",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "{\"a\":}",
        "[1 2]",
        "{} {}",
        "[1] x",
        "tru",
        "truex",
        "nul",
        "[true false]",
        R"({"k": 1, "k": [2], "k": 3})",
        R"({"k": {"x": 1}, "k": {}})",
        "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]",
        "[[[[[",
        "// no\n{}",
        "{}/",
        // byte order marks and zero bytes
        "\xEF\xBB\xBF{\"bom\": 1}",
        "\xEF\xBB{}",
        "\xEF{}",
        " \xEF\xBB\xBF{}",
        std::string("{}\0trailing", 11),
        std::string("1\0", 2),
        std::string("[1\0]", 4),
        std::string("\0", 1),
        std::string("\"a\0b\"", 5),
        std::string("{\"a\":1}  \0 x", 12),
    };
    for (const auto& text : texts) expectSameAsNlohmann(text);
}

TEST(JsonReader, ReadsDeepNestingWithoutRecursion) {
    // This makes 200,000 opening and as many closing brackets. Only the outermost value is looked
    // at, because comparing or printing the document would itself recurse through each level.
    const std::size_t depth = 200000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    const auto read = json::readDocument(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is_array());
}

}  // namespace
}  // namespace qm
