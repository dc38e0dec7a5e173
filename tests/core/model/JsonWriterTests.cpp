/*
 * Checks that json::Writer, which streams text to a sink piece by piece, produces the same text as
 * json::Encoder, which serves as the reference for most expectations. The records at the top give
 * the codec its different shapes, everything() fills them with awkward values, and streamed() runs
 * one value through a fresh writer: first write, then finish, and only then is the text read.
 * Compact text is compared with the planDigest and plain encoders, pretty text with the shared
 * one. The later tests cover number spelling, escaping, delivery in pieces and the input on which
 * both must throw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/model/JsonWriter.h"

namespace qm {
namespace {

// Records of every form the codec writes, to compare the streamed text with the document's.
enum class Tone { soft, loud_ };
QM_JSON_ENUM(Tone, soft, loud_)

enum class Level { low = 1, high = 20 };
// The values 1 and 20 differ from the positions 0 and 1, so a writer that used the position of a
// case instead of its value would not match the encoder.
QM_JSON_INTEGER_ENUM(Level, low, high)

struct Label {
    std::string rawValue;
    // Needed because Label is the key of a std::map in Everything, which orders its keys with
    // operator<.
    auto operator<=>(const Label&) const = default;
};
QM_JSON_WRAPPER(Label, rawValue)

struct Folder {
    std::string path;
};
QM_JSON_CASE_UNLABELLED(Folder, "folder", path)

struct Image {
    std::string id;
    std::optional<double> weight;
};
QM_JSON_CASE(Image, "image", id, weight)

struct Nothing {};
QM_JSON_CASE(Nothing, "nothing")

struct Shape {
    // The same alternatives as Everything::kind, reached through a wrapper instead of directly as
    // a field.
    std::variant<Folder, Image, Nothing> value;
};
QM_JSON_WRAPPER(Shape, value)

// A form written by hand as a document of its own, nested, for the pretty text to indent.
struct Box {
    std::vector<std::int64_t> sizes;
};
// Builds the whole object itself, so the writer has to fit a finished json::Value into its stream.
// Box{{3, 1}} gives sizes [3, 1], an object without members and a string whose slash needs the
// same escaping as elsewhere.
json::Value qmJsonEncode(const Box& box, const json::Encoder&) {
    return json::Value{{"sizes", box.sizes}, {"empty", json::Value::object()}, {"name", "a/b"}};
}
// Reads back sizes alone, as the other two members are constants that the encoding adds. No test
// here decodes a Box, hence the attribute.
[[maybe_unused]] Box qmJsonDecode(std::type_identity<Box>, const json::Value& json, json::Decoder& decoder) {
    return Box{json::readField<std::vector<std::int64_t>>(json, "sizes", decoder)};
}

// A record whose every field may be absent.
struct Sparse {
    std::optional<std::string> only;
};
QM_JSON_RECORD(Sparse, only)

struct Everything {
    std::string text;
    std::optional<std::string> note;
    std::uint64_t big = 0;
    std::int64_t negative = 0;
    // std::int8_t is usually an alias of signed char, so -7 has to come out as a number and not as
    // a character.
    std::int8_t tiny = 0;
    double real = 0;
    float single = 0;
    bool flag = false;
    Tone tone = Tone::soft;
    Level level = Level::low;
    Timestamp when;
    Uuid id;
    std::variant<Folder, Image, Nothing> kind;
    Label label;
    Shape shape;
    std::vector<std::string> list;
    std::set<std::int64_t> numbers;
    std::map<Label, std::string> byLabel;
    std::map<std::string, std::int64_t> byName;
    // Iteration order is unspecified here, so the writer can't just follow it and expect to match
    // the document.
    std::unordered_map<std::string, bool> unordered;
    std::map<std::int64_t, std::string> byNumber;
    std::optional<std::vector<Tone>> tones;
    LocalizedMessage message;
};
// The fields stand in declaration order, while the encoder's text has its keys sorted. Matching it
// therefore also tests how the writer orders members.
QM_JSON_RECORD(Everything, text, note, big, negative, tiny, real, single, flag, tone, level, when, id, kind, label,
               shape, list, numbers, byLabel, byName, unordered, byNumber, tones, message)

// Every form again, with what only the pretty text lays out differently: a hand-written document
// nested in it, and objects left with no member.
struct Layout {
    Everything everything;
    Box box;
    Sparse sparse;
    std::vector<Sparse> sparses;
};
QM_JSON_RECORD(Layout, everything, box, sparse, sparses)

std::string streamed(const auto& value, json::DateForm dates = json::DateForm::iso8601) {
    std::string text;
    json::Writer writer(dates, [&text](std::string_view piece) { text += piece; });
    writer.write(value);
    writer.finish();
    return text;
}

// Fills every field with a value that is easy to get wrong. Tests that need a different shape
// change a copy, so a value altered here reaches several of them.
Everything everything() {
    Everything value;
    // Mixes characters with a short escape, control characters without one, 0x7F, which JSON
    // allows unescaped, and UTF-8 sequences of two, three and four bytes. The space after \x7f
    // also ends that hex escape.
    value.text = "a/b \"q\" \\ \b\f\n\r\t \x01\x1f\x7f é 日本 🎹 /";
    value.note = "/";
    // 18446744073709551615 fits neither a signed 64-bit integer nor, exactly, a double, so a
    // detour through either would change the digits.
    value.big = std::numeric_limits<std::uint64_t>::max();
    // The magnitude of this value has no positive std::int64_t, so printing a minus sign and then
    // the negated number would overflow.
    value.negative = std::numeric_limits<std::int64_t>::min();
    value.tiny = -7;
    value.real = 1700000000.123456789;
    // Widened to double this is 0.10000000149011612, so writer and encoder must agree on how a
    // float is turned into digits.
    value.single = 0.1f;
    value.flag = true;
    value.tone = Tone::loud_;
    value.level = Level::high;
    // The quarter second makes both date forms deal with a fraction. Counted from 2001 the moment
    // is 821692800.25.
    value.when = Timestamp(std::chrono::seconds(1'800'000'000)) + std::chrono::milliseconds(250);
    value.id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    value.kind = Image{"sha256:1", 0.5};
    value.label = Label{"c/d"};
    value.shape = Shape{Folder{"/y"}};
    value.list = {"", "Z", "a"};
    value.numbers = {-1, 10, 9};
    value.byLabel = {{Label{"b/"}, "2"}, {Label{"a"}, "1"}};
    // Keys compare by bytes: B, a/c, b, é. Capitals come before small letters and the two-byte é
    // comes last.
    value.byName = {{"b", 2}, {"B", 1}, {"a/c", 3}, {"é", 4}};
    value.unordered = {{"zz", true}, {"a", false}, {"m", true}, {"Q", false}};
    // The map runs by number, -1, 9, 10, but as text the keys sort -1, 10, 9. The two encoders
    // have to settle on the same order.
    value.byNumber = {{9, "nine"}, {10, "ten"}, {-1, "minus"}};
    value.tones = std::vector<Tone>{Tone::soft, Tone::loud_};
    value.message = LocalizedMessage::verbatim("Größe: 1/2");
    return value;
}

TEST(JsonWriter, WritesExactlyTheCompactSortedTextOfEveryForm) {
    Everything bare;
    // A default variant holds its first alternative, Folder, so the case without fields has to be
    // chosen explicitly.
    bare.kind = Nothing{};
    Everything folder = everything();
    folder.kind = Folder{"/x"};
    folder.note.reset();
    folder.tones.reset();
    const struct {
        std::string name;
        Everything value;
    } cases[] = {{"every field set", everything()}, {"defaults and absent fields", bare}, {"unlabelled case", folder}};
    for (const auto& [name, value] : cases) {
        // Date form and encoder go in pairs: iso8601 with planDigest, secondsSince2001 with plain.
        // Crossing them would compare different spellings of the field when.
        EXPECT_EQ(streamed(value), json::Encoder::planDigest().text(value)) << name;
        EXPECT_EQ(streamed(value, json::DateForm::secondsSince2001), json::Encoder::plain().text(value)) << name;
    }
}

TEST(JsonWriter, WritesExactlyThePrettyTextOfEveryForm) {
    Everything bare;
    bare.kind = Nothing{};
    const struct {
        std::string name;
        Layout value;
    } cases[] = {{"every field set", {everything(), Box{{3, 1}}, Sparse{"x"}, {Sparse{}, Sparse{"y"}}}},
                 {"defaults, absent and empty", {bare, Box{}, Sparse{}, {}}}};
    for (const auto& [name, value] : cases) {
        EXPECT_EQ(json::Writer::text(json::Encoder::shared(), value), json::Encoder::shared().text(value)) << name;
        // The compact form is checked again because Layout adds a nested document and empty
        // objects that the previous test doesn't have.
        EXPECT_EQ(streamed(value), json::Encoder::planDigest().text(value)) << name;
    }
}

TEST(JsonWriter, SpellsNumbersAsTheDocumentDoes) {
    // Covers the sign of zero, magnitudes where formatters tend to switch to an exponent, the
    // smallest subnormal (5e-324), the smallest normal and the largest double, and
    // 0.30000000000000004, which needs 17 digits to be told from 0.3.
    const double numbers[] = {0.0,
                              -0.0,
                              0.1,
                              1.0,
                              -2.5,
                              1e21,
                              1e22,
                              123456789012345680000.0,
                              1e-7,
                              5e-324,
                              1e300,
                              -1e-300,
                              0.30000000000000004,
                              1700000000.25,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min()};
    for (const double number : numbers) {
        EXPECT_EQ(streamed(number), json::Encoder::planDigest().text(number)) << number;
    }
    const std::int64_t integers[] = {0, 1, -1, std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t integer : integers) {
        EXPECT_EQ(streamed(integer), json::Encoder::planDigest().text(integer)) << integer;
    }
}

TEST(JsonWriter, EscapesEveryControlCharacterAsTheDocumentDoes) {
    std::string every;
    // push_back keeps the zero byte, which would end a string built from a C literal. The loop
    // stops at 127 because a single byte from 128 up is not valid UTF-8 and would throw instead of
    // being escaped.
    for (int code = 0; code < 128; ++code) every.push_back(static_cast<char>(code));
    EXPECT_EQ(streamed(every), json::Encoder::planDigest().text(every));
}

// A view of nothing carries no pointer at all; it is still the empty string.
TEST(JsonWriter, WritesAViewOfNothingAsTheEmptyString) {
    std::string text;
    json::Writer writer(json::DateForm::iso8601, [&text](std::string_view piece) { text += piece; });
    writer.string(std::string_view{});
    writer.finish();
    EXPECT_EQ(text, "\"\"");
}

TEST(JsonWriter, HandsLongTextToTheSinkInPiecesThatJoinToTheWhole) {
    // Forty strings of 5001 characters make about 200 KB of output. The slash at the end of each
    // puts an escape after a long plain run.
    const std::vector<std::string> texts(40, std::string(5000, 'x') + "/");
    std::size_t pieces = 0;
    std::string text;
    json::Writer writer(json::DateForm::iso8601, [&](std::string_view piece) {
        text += piece;
        ++pieces;
    });
    writer.write(texts);
    writer.finish();
    EXPECT_EQ(text, json::Encoder::planDigest().text(texts));
    // Asks only for more than one piece, so the size of the pieces can change without breaking the
    // test.
    EXPECT_GT(pieces, 1u);
}

TEST(JsonWriter, FailsWhereTheDocumentFails) {
    const struct {
        std::string name;
        std::string text;
    } notUTF8[] = {
        {"lone continuation byte", "a\x80"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead", "\xF5\x80\x80\x80"},
        {"cut short", "\xE2\x82"},
        {"cut short at the end", "ok\xF0\x9F\x8E"},
    };
    for (const auto& [name, text] : notUTF8) {
        // The encoder goes first, to show that the text is one the document refuses as well.
        EXPECT_THROW(json::Encoder::planDigest().text(text), json::EncodingError) << name;
        EXPECT_THROW(streamed(text), json::EncodingError) << name;
    }
    Everything notFinite = everything();
    // JSON has no spelling for infinity or NaN. This one sits in a plain field, the NaN below in
    // an optional inside a variant case.
    notFinite.real = std::numeric_limits<double>::infinity();
    EXPECT_THROW(streamed(notFinite), json::EncodingError);
    // Starts again from a finite record, so that the NaN alone can cause the second failure.
    notFinite = everything();
    notFinite.kind = Image{"x", std::numeric_limits<double>::quiet_NaN()};
    EXPECT_THROW(streamed(notFinite), json::EncodingError);
}

// A message is text for people: one that quotes a name in other bytes is written by both
// encoders with U+FFFD in their place, where a path kept to act on still fails.
TEST(JsonWriter, WritesAMessageWithStrayBytesReplaced) {
    // Valid é passes unchanged, the single stray byte becomes one U+FFFD, and the two bytes of a
    // cut sequence together also become one, not two. As an ordinary string, that cut sequence
    // throws in the test above.
    const struct {
        std::string english;
        std::string written;
    } cases[] = {
        {"Could not remove caf\xc3\xa9", "\"Could not remove caf\xc3\xa9\""},
        {"Could not remove bad\xff", "\"Could not remove bad\xef\xbf\xbd\""},
        {"Kept: cut\xe2\x82", "\"Kept: cut\xef\xbf\xbd\""},
    };
    for (const auto& [english, written] : cases) {
        const auto message = LocalizedMessage::verbatim(english);
        EXPECT_EQ(json::Encoder::planDigest().text(message), written) << english;
        EXPECT_EQ(streamed(message), written) << english;
    }
}

}  // namespace
}  // namespace qm
