/*
 * Checks the JSON layer from declaration to text: the macros describe a small set of types,
 * Encoder turns their values into text and Decoder reads them back. One large record exercises the
 * forms together, and the later tests take them singly, with much attention to what is refused, by
 * which kind of error and at which coding path. The encoders differ in layout and date form, so a
 * text has to be read by the decoder that matches it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/model/Json.h"

namespace qm {
namespace {

// A small family of types that exercises every form a record of the system can take.
enum class Shade { light, dark, protected_ };
// The trailing underscore is needed because protected is a C++ keyword; the JSON form drops it and
// reads "protected".
QM_JSON_ENUM(Shade, light, dark, protected_)

enum class Rank { first = 1, second = 2 };
// These values travel as their numbers and not their names, so renumbering an enumerator changes
// the stored form.
QM_JSON_INTEGER_ENUM(Rank, first, second)

struct Tag {
    std::string rawValue;
    // The ordering is what lets Tag be the key of a std::map.
    auto operator<=>(const Tag&) const = default;
};
// A wrapper is read from its bare value, without an object around it.
QM_JSON_WRAPPER(Tag, rawValue)

struct PathCase {
    std::string path;
    bool operator==(const PathCase&) const = default;
};
// The macro's text "path" names the case, and the field itself goes under "_0":
// {"path":{"_0":"/tmp"}}.
QM_JSON_CASE_UNLABELLED(PathCase, "path", path)

struct ImageCase {
    std::string id;
    std::optional<std::string> name;
    bool operator==(const ImageCase&) const = default;
};
QM_JSON_CASE(ImageCase, "dockerImage", id, name)

struct InformationCase {
    bool operator==(const InformationCase&) const = default;
};
// Having no fields, this case is read from an empty object under its key.
QM_JSON_CASE(InformationCase, "information")

using Kind = std::variant<PathCase, ImageCase, InformationCase>;

struct Sample {
    std::string title;
    std::optional<std::string> note;
    std::uint64_t bytes = 0;
    std::int32_t small = 0;
    double ratio = 0;
    bool flag = false;
    Shade shade = Shade::light;
    Rank rank = Rank::first;
    Timestamp when;
    Uuid id;
    Kind kind;
    std::vector<std::int64_t> numbers;
    std::set<std::string> names;
    std::map<Tag, std::string> byTag;
    std::map<std::string, int> byName;
    LocalizedMessage message;
    bool operator==(const Sample&) const = default;
};
// A field added to Sample has to be named here and given a value in fullSample as well, or the
// round trip won't exercise it.
QM_JSON_RECORD(Sample, title, note, bytes, small, ratio, flag, shade, rank, when, id, kind, numbers, names, byTag,
               byName, message)

const std::string fullSample = R"({
  "title": "a/b", "note": "n", "bytes": 18446744073709551615, "small": -3, "ratio": 0.5, "flag": true,
  "shade": "protected", "rank": 2, "when": "2026-12-16T04:26:50Z",
  "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "kind": {"dockerImage": {"id": "abc"}},
  "numbers": [1, -2], "names": ["x", "x", "y"], "byTag": ["t1", "one", "t2", "two"],
  "byName": {"k": 1}, "message": "Hello"
})";

template <class T>
T readIso(const std::string& text) {
    return json::Decoder::iso8601().read<T>(text);
}

// Takes the read as a function so that reads of different types fit one table. Only DecodingError
// is caught; another exception escapes to the test framework.
json::DecodingError::Kind failureKind(const std::function<void()>& read) {
    try {
        read();
    } catch (const json::DecodingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the read succeeded";
    // Returned only because a value is needed. The failure is already recorded, so a row that
    // expects dataCorrupted can't pass by accident.
    return json::DecodingError::Kind::dataCorrupted;
}

TEST(JsonForm, ReadsEveryFormAndWritesItBack) {
    const auto sample = readIso<Sample>(fullSample);
    EXPECT_EQ(sample.title, "a/b");
    // The largest 64-bit value would be rounded if it passed through a double on its way.
    EXPECT_EQ(sample.bytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(sample.shade, Shade::protected_);
    EXPECT_EQ(sample.rank, Rank::second);
    // The text lists "x" twice; the set keeps one.
    EXPECT_EQ(sample.names, (std::set<std::string>{"x", "y"}));
    // A map with Tag keys is a flat array of alternating keys and values, so "t2" is followed by
    // its value "two". The map with string keys is an ordinary object.
    EXPECT_EQ(sample.byTag.at(Tag{"t2"}), "two");
    EXPECT_EQ(sample.kind, (Kind{ImageCase{"abc", std::nullopt}}));
    EXPECT_TRUE(sample.message.isVerbatim());

    const std::string written = json::Encoder::planDigest().text(sample);
    EXPECT_NE(written.find(R"("title":"a\/b")"), std::string::npos) << written;
    EXPECT_NE(written.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(written.find(R"("kind":{"dockerImage":{"id":"abc"}})"), std::string::npos) << "absent optional left out";
    // Compares values and not texts, because the written form sorts its keys and merges the
    // repeated name.
    EXPECT_EQ(readIso<Sample>(written), sample);
}

TEST(JsonForm, SortsKeysAndEscapesEverySlash) {
    struct Pair {
        std::string zeta;
        std::string alpha;
    };
    const Pair pair{"/x/", "y"};
    json::Value object = json::Value::object();
    // Inserted with zeta first, so the expected text shows that the output order does not follow
    // insertion.
    object["zeta"] = pair.zeta;
    object["alpha"] = pair.alpha;
    EXPECT_EQ(json::Encoder::planDigest().serialize(object), R"({"alpha":"y","zeta":"\/x\/"})");
    EXPECT_EQ(json::Encoder::shared().serialize(object), "{\n  \"alpha\": \"y\",\n  \"zeta\": \"\\/x\\/\"\n}");
}

TEST(JsonForm, KeyedEnumerationsNeedExactlyOneCaseKey) {
    struct Row {
        std::string json;
        std::optional<Kind> expected;  // none: the read fails
    };
    // Only keys that name a case are counted. "elsewhere" beside "path" is ignored, leaving one;
    // alone it leaves none, and "path" with "information" makes two. None and two fail with the
    // same error.
    const Row rows[] = {
        {R"({"information": {}})", Kind{InformationCase{}}},
        {R"({"information": {"unknown": 1}})", Kind{InformationCase{}}},
        {R"({"path": {"_0": "/tmp"}, "elsewhere": {}})", Kind{PathCase{"/tmp"}}},
        {R"({"dockerImage": {"id": "a", "name": null}})", Kind{ImageCase{"a", std::nullopt}}},
        {R"({})", std::nullopt},
        {R"({"elsewhere": {}})", std::nullopt},
        {R"({"path": {"_0": "/tmp"}, "information": {}})", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        if (row.expected) {
            EXPECT_EQ(readIso<Kind>(row.json), *row.expected);
            continue;
        }
        try {
            readIso<Kind>(row.json);
            ADD_FAILURE() << "read succeeded";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
        }
    }
}

TEST(JsonForm, RefusesWhatIsNotExactlyItsForm) {
    using ErrorKind = json::DecodingError::Kind;
    struct Row {
        std::string name;
        std::function<void()> read;
        ErrorKind kind;
    };
    // The kinds follow a pattern. The wrong JSON type is a typeMismatch, as with true for an
    // integer; the right type with an unusable value is dataCorrupted, as with 2147483648, one
    // above the 32-bit maximum. A missing key is keyNotFound and a required null is valueNotFound.
    // Malformed text also counts as dataCorrupted.
    const std::vector<Row> rows = {
        {"missing case value", [] { readIso<::qm::Kind>(R"({"dockerImage": {}})"); }, ErrorKind::keyNotFound},
        {"raw value differs in case", [] { readIso<Shade>(R"("Protected")"); }, ErrorKind::dataCorrupted},
        {"raw value of another type", [] { readIso<Shade>("1"); }, ErrorKind::typeMismatch},
        {"unknown integer raw value", [] { readIso<Rank>("3"); }, ErrorKind::dataCorrupted},
        {"fraction is not an integer", [] { readIso<std::int64_t>("1.5"); }, ErrorKind::dataCorrupted},
        {"1.0 is not an integer", [] { readIso<std::int64_t>("1.0"); }, ErrorKind::dataCorrupted},
        {"true is not an integer", [] { readIso<std::int64_t>("true"); }, ErrorKind::typeMismatch},
        {"beyond 64 bits", [] { readIso<std::uint64_t>("18446744073709551616"); }, ErrorKind::dataCorrupted},
        {"negative unsigned", [] { readIso<std::uint32_t>("-1"); }, ErrorKind::dataCorrupted},
        {"beyond 32 bits", [] { readIso<std::int32_t>("2147483648"); }, ErrorKind::dataCorrupted},
        {"0 is not a boolean", [] { readIso<bool>("0"); }, ErrorKind::typeMismatch},
        {"number is not a string", [] { readIso<std::string>("5"); }, ErrorKind::typeMismatch},
        {"flat dictionary of odd length", [] { readIso<std::map<Tag, int>>(R"(["a", 1, "b"])"); },
         ErrorKind::dataCorrupted},
        {"fraction of a second", [] { readIso<Timestamp>(R"("2026-12-16T04:26:50.5Z")"); }, ErrorKind::dataCorrupted},
        {"not a date", [] { readIso<Timestamp>(R"("2026-02-30T00:00:00Z")"); }, ErrorKind::dataCorrupted},
        {"required null", [] { readIso<PathCase>(R"({"_0": null})"); }, ErrorKind::valueNotFound},
        {"not JSON", [] { readIso<std::string>("{"); }, ErrorKind::dataCorrupted},
        {"message from a number", [] { readIso<LocalizedMessage>("1"); }, ErrorKind::typeMismatch},
        {"lower-case is fine but short is not", [] { readIso<Uuid>(R"("e621e1f8")"); }, ErrorKind::dataCorrupted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failureKind(row.read), row.kind);
    }
}

TEST(JsonForm, ReportsTheCodingPathOfAFailure) {
    try {
        readIso<std::vector<Kind>>(R"([{"information": {}}, {"dockerImage": {"id": 5}}])");
        FAIL();
    } catch (const json::DecodingError& error) {
        // The path runs from the outside in: the second array element, counted from zero, then the
        // case key, then the field that holds 5 where a string belongs.
        EXPECT_EQ(error.codingPath(), (std::vector<std::string>{"Index 1", "dockerImage", "id"}));
    }
}

TEST(JsonForm, DatesFollowTheEncoder) {
    using namespace std::chrono;
    const Timestamp time = sys_days{2026y / December / 16} + 4h + 26min + 50s + 750ms;
    const std::string shared = json::Encoder::shared().text(time);
    // The fraction is cut off and not rounded, since 50.75 seconds is written as 50. That is why
    // the value read back is 750 ms earlier.
    EXPECT_EQ(shared, R"("2026-12-16T04:26:50Z")");
    EXPECT_EQ(readIso<Timestamp>(shared), time - 750ms);

    const std::string plain = json::Encoder::plain().text(time);
    // The plain form counts seconds from the start of 2001: 9,480 days are 819,072,000 seconds,
    // and 4:26:50.75 adds 16,010.75. The fraction .75 is exact in binary, so the comparison needs
    // no tolerance.
    EXPECT_EQ(std::stod(plain), 819088010.75);
    EXPECT_EQ(json::Decoder::plain().read<Timestamp>(plain), time);
}

TEST(JsonForm, RefusesDatesBeyondTheClockAtTheirCodingPath) {
    struct Row {
        std::string text;
        bool secondsForm;
    };
    // Each date sits in an array so that the error must carry the path "Index 0". As seconds from
    // 2001, 9e9 falls about 285 years later, in 2286, and is refused like the far larger values.
    const std::vector<Row> rows = {
        {R"(["9999-12-31T23:59:59Z"])", false},
        {R"(["1600-01-01T00:00:00Z"])", false},
        {"[1e300]", true},
        {"[-1e300]", true},
        {"[9e9]", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        json::Decoder decoder = row.secondsForm ? json::Decoder::plain() : json::Decoder::iso8601();
        try {
            decoder.read<std::vector<Timestamp>>(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.codingPath(), (std::vector<std::string>{"Index 0"}));
        }
    }
    using namespace std::chrono;
    // A date close to the upper limit still reads. Nanoseconds since 1970 in a signed 64-bit count
    // run out in April 2262.
    EXPECT_EQ(readIso<Timestamp>(R"("2262-01-01T00:00:00Z")"), Timestamp{sys_days{2262y / January / 1}});
}

TEST(JsonForm, RefusesToWriteANonFiniteNumber) {
    // JSON has no notation for infinity or NaN, so writing throws, also when the number sits
    // inside a vector.
    EXPECT_THROW(json::Encoder::shared().text(std::numeric_limits<double>::infinity()), json::EncodingError);
    EXPECT_THROW(json::Encoder::plain().text(std::vector<double>{std::nan("")}), json::EncodingError);
}

TEST(JsonForm, FlatDictionaryKeepsTheLaterValueOfARepeatedKey) {
    // The pairs are taken in order, so "a" is first 1 and then replaced by 3. Writing follows the
    // map's key order.
    const auto map = readIso<std::map<Tag, int>>(R"(["a", 1, "b", 2, "a", 3])");
    EXPECT_EQ(map, (std::map<Tag, int>{{Tag{"a"}, 3}, {Tag{"b"}, 2}}));
    EXPECT_EQ(json::Encoder::plain().text(map), R"(["a",3,"b",2])");
}

TEST(JsonForm, UuidIsUpperCaseText) {
    // Lower-case digits are accepted on reading but not preserved: the text written is upper case.
    const Uuid id = readIso<Uuid>(R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")");
    EXPECT_EQ(json::Encoder::plain().text(id), R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")");
    EXPECT_NE(Uuid::random(), Uuid::random());
}

}  // namespace
}  // namespace qm
