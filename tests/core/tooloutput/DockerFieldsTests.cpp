/*
 * Checks how the values docker prints are turned into sizes, labels, counts, flags and lists. Many
 * of the parsers take a pointer to a JSON value, where a null pointer stands for a missing field.
 * They differ in what they give for input they cannot read: sizes, single objects and inspected
 * labels or texts give nullopt, while parseLabels gives an empty map, counts give 0 and flags give
 * false. With the second kind a caller cannot tell "none" from "unreadable".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tooloutput/DockerFields.h"

namespace qm {
namespace {

using Labels = std::map<std::string, std::string>;

// Reduces the parsed size to its byte count, so that the table can hold plain numbers, and keeps
// nullopt for a value that was refused.
std::optional<std::uint64_t> sizeOf(const json::Value& value) {
    const auto size = DockerFields::parseSize(&value);
    return size ? std::optional<std::uint64_t>(size->bytes) : std::nullopt;
}

struct SizeCase {
    json::Value value;
    std::optional<std::uint64_t> bytes;
};

// Units are decimal and compared with exact case: "2KB" is 2,000 and "12.3 kB" is 12,300, while
// "12mb" and "5MiB" are refused. A part in parentheses is left out, so "0B (virtual 1.2GB)" is 0.
// Fractions of a byte are cut off towards zero, which is why "-0.5B" gives 0 although "-5MB" is
// refused; a negative JSON number gives 0 instead.
TEST(DockerFieldsTest, SizesAsDockerPrintsThem) {
    // The upper limit lies near 2^63, about 9.22e18, not at the end of the unsigned type:
    // "9000000TB" is 9e18 and passes, whereas "9300000TB" is 9.3e18 and is refused although 64
    // unsigned bits could hold it.
    const std::vector<SizeCase> cases{
        {"1.5GB", 1'500'000'000},
        {"12.3 kB", 12'300},
        {"2KB", 2'000},
        {"162MB", 162'000'000},
        {"2TB", 2'000'000'000'000},
        {"63B", 63},
        {"0B (virtual 1.2GB)", 0},
        {"2.1kB (virtual 162MB)", 2'100},
        {"  48.2MB\t", 48'200'000},
        {"100", 100},
        {"1e3", 1'000},
        {"+5B", 5},
        {".5kB", 500},
        {"N/A", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"5MiB", std::nullopt},
        {"12mb", std::nullopt},
        {"inf", std::nullopt},
        {"nanB", std::nullopt},
        {"0x10B", std::nullopt},
        {"1,5GB", std::nullopt},
        {"-5MB", std::nullopt},
        {"-0.5B", 0},
        {"1e400B", std::nullopt},
        {"9300PB", std::nullopt},
        {"9300000TB", std::nullopt},
        {"9000000TB", 9'000'000'000'000'000'000},
        {1234, 1234},
        {-5, 0},
        {0.75, 0},
        {1234.9, 1234},
        {std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        {1e300, std::nullopt},
        {json::Value::object(), std::nullopt},
        {json::Value::array(), std::nullopt},
        {nullptr, std::nullopt},
        {true, std::nullopt},
    };
    for (const auto& entry : cases) EXPECT_EQ(sizeOf(entry.value), entry.bytes) << entry.value.dump();
    // A missing field, as opposed to the JSON null in the table, which is a value that is present.
    EXPECT_EQ(DockerFields::parseSize(nullptr), std::nullopt);
}

TEST(DockerFieldsTest, LabelsFromTextsAndObjects) {
    const auto labels = [](const json::Value& value) { return DockerFields::parseLabels(&value); };
    // The text is split at commas and each piece at its first equals sign, so "k=x=y" keeps "x=y"
    // as the value. A piece without an equals sign is dropped, a later duplicate replaces the
    // earlier one, and spaces are kept.
    EXPECT_EQ(labels("a=1,b=2,,c"), (Labels{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(labels("k=x=y"), (Labels{{"k", "x=y"}}));
    EXPECT_EQ(labels("a=1,a=2"), (Labels{{"a", "2"}}));
    EXPECT_EQ(labels("=v"), (Labels{{"", "v"}}));
    EXPECT_EQ(labels(" a = 1 "), (Labels{{" a ", " 1 "}}));
    EXPECT_EQ(labels(json::Value{{"com.docker.compose.project", "shop"}, {"x", ""}}),
              (Labels{{"com.docker.compose.project", "shop"}, {"x", ""}}));
    // One value that is not text empties the whole result; the readable label "a" is not kept.
    EXPECT_EQ(labels(json::Value{{"a", "1"}, {"b", 2}}), Labels{});
    EXPECT_EQ(labels(""), Labels{});
    EXPECT_EQ(labels(5), Labels{});
    EXPECT_EQ(labels(nullptr), Labels{});
    EXPECT_EQ(DockerFields::parseLabels(nullptr), Labels{});
}

TEST(DockerFieldsTest, SingleObjectTakesAnObjectOrTheOnlyObjectOfAnArray) {
    struct Case {
        std::string output;
        std::optional<json::Value> expected;
    };
    // Text that is not JSON, such as docker's own error line, gives nullopt and does not throw.
    // Two objects are refused as well, since neither could be preferred.
    const std::vector<Case> cases{
        {R"({"Id":"a"})", json::Value{{"Id", "a"}}},
        {R"([{"Id":"a"}])", json::Value{{"Id", "a"}}},
        {"{}", json::Value::object()},
        {"[{}]", json::Value::object()},
        {"[]", std::nullopt},
        {R"([{"Id":"a"},{"Id":"b"}])", std::nullopt},
        {"[1]", std::nullopt},
        {"\"text\"", std::nullopt},
        {"42", std::nullopt},
        {"Error: No such image", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(DockerFields::singleObject(testCase.output), testCase.expected) << testCase.output;
    }
}

// What "inspect" prints for labels and tags: only the whole shape counts, never a part of it.
TEST(DockerFieldsTest, InspectedLabelsAndTextsTakeOnlyTheirWholeShape) {
    const json::Value labels{{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(DockerFields::objectLabels(&labels), (Labels{{"a", "1"}, {"b", "2"}}));
    const json::Value mixed{{"a", "1"}, {"b", 2}};
    const json::Value text = "a=1";
    const json::Value null;
    // parseLabels would read the text "a=1" as a label; objectLabels refuses it, along with JSON
    // null and an object with one value that is not text.
    for (const auto* value : {&mixed, &text, &null}) {
        EXPECT_EQ(DockerFields::objectLabels(value), std::nullopt) << *value;
    }
    EXPECT_EQ(DockerFields::objectLabels(nullptr), std::nullopt);

    const json::Value tags = json::Value::array({"x:1", "y:2"});
    EXPECT_EQ(DockerFields::texts(&tags), (std::vector<std::string>{"x:1", "y:2"}));
    const json::Value someTexts = json::Value::array({"x:1", 2});
    EXPECT_EQ(DockerFields::texts(&someTexts), std::nullopt);
    EXPECT_EQ(DockerFields::texts(&text), std::nullopt);
    EXPECT_EQ(DockerFields::texts(nullptr), std::nullopt);
}

TEST(DockerFieldsTest, MountNamesByVolumeNameThenSource) {
    const auto mounts = json::Value::parse(
        R"([{"Name":"pgdata","Source":"/var/lib/x"},{"Source":"/Users/example/src"},{},{"Name":5,"Source":""}])");
    // Each mount keeps its place in the result, with an empty text where neither field is usable.
    // In the last entry the name is a number, so the source is taken, and that is empty.
    EXPECT_EQ(DockerFields::mountNames(mounts), (std::vector<std::string>{"pgdata", "/Users/example/src", "", ""}));
    EXPECT_TRUE(DockerFields::mountNames(json::Value::object()).empty());
}

TEST(DockerFieldsTest, CountsFlagsAndLists) {
    // The whole text has to be a number in the signed 64-bit range: "3 " gives 0 for its trailing
    // space, the lowest value passes, and 9223372036854775808, one above the highest, gives 0.
    const auto count = [](const json::Value& value) { return DockerFields::decimalCount(&value); };
    EXPECT_EQ(count("3"), 3);
    EXPECT_EQ(count("+3"), 3);
    EXPECT_EQ(count("-2"), -2);
    EXPECT_EQ(count("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(count("9223372036854775808"), 0);
    EXPECT_EQ(count("+-3"), 0);
    EXPECT_EQ(count("3 "), 0);
    EXPECT_EQ(count("N/A"), 0);
    EXPECT_EQ(count(""), 0);
    EXPECT_EQ(count(2), 2);  // a volume's links docker printed as a number still count
    EXPECT_EQ(count(2.5), 0);
    EXPECT_EQ(count(std::numeric_limits<std::uint64_t>::max()), 0);
    EXPECT_EQ(DockerFields::decimalCount(nullptr), 0);

    // Just the exact text "true" and the JSON value true count; "True" and the number 1 are false.
    const auto flag = [](const json::Value& value) { return DockerFields::flag(&value); };
    EXPECT_TRUE(flag("true"));
    EXPECT_TRUE(flag(true));
    EXPECT_FALSE(flag("True"));
    EXPECT_FALSE(flag(1));
    EXPECT_FALSE(DockerFields::flag(nullptr));

    EXPECT_EQ(DockerFields::splitList("a,,b,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(DockerFields::splitList("").empty());
}

}  // namespace
}  // namespace qm
