#include "core/model/Json.h"
#include "core/model/JsonReader.h"
#include "core/model/JsonUtf8.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "core/base/Utf8Text.h"

namespace qm::json {

namespace {

using namespace std::chrono;

// 2001-01-01 00:00:00 UTC, the reference date of the default date form.
constexpr sys_seconds referenceDate = sys_days{year{2001} / January / 1};

bool allDigits(std::string_view text) {
    for (const char character : text) {
        if (character < '0' || character > '9') return false;
    }
    return !text.empty();
}

int number(std::string_view text) {
    int value = 0;
    for (const char character : text) value = value * 10 + (character - '0');
    return value;
}

// The whole seconds a Timestamp holds (nanoseconds in 64 bits: about the years 1677 to 2262).
constexpr sys_seconds earliestSecond = ceil<seconds>(Timestamp::min());
constexpr sys_seconds latestSecond = floor<seconds>(Timestamp::max()) - seconds{1};

}  // namespace

std::string Encoder::serialize(const Value& value) const {
    std::string text;
    try {
        text = value.dump(pretty_ ? 2 : -1, ' ', false, Value::error_handler_t::strict);
    } catch (const nlohmann::json::exception& error) {
        throw EncodingError(std::string("Unable to encode a value: ") + error.what());
    }
    // Every "/" of the output lies inside a string, so each can be escaped where it stands.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text) {
        if (character == '/') escaped.push_back('\\');
        escaped.push_back(character);
    }
    return escaped;
}

void Decoder::fail(DecodingError::Kind kind, std::string description) const {
    throw DecodingError(kind, path_, std::move(description));
}

Decoder::Scope::Scope(Decoder& decoder, std::string component) : decoder_(decoder) {
    decoder_.path_.push_back(std::move(component));
}

Decoder::Scope::~Scope() { decoder_.path_.pop_back(); }

Value parse(std::string_view text, const Decoder& decoder) {
    if (auto document = readDocument(text)) return std::move(*document);
    decoder.fail(DecodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
}

namespace detail {

std::string isoText(Timestamp time) {
    if (std::array<char, 20> text{}; isoTextInto(time, text)) return std::string(text.data(), text.size());
    // fmt spells a year of another width, or a negative one, as this form always has.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const hh_mm_ss clock{seconds - days};
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count());
}

bool isoTextInto(Timestamp time, std::array<char, 20>& text) {
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const int yearNumber = static_cast<int>(date.year());
    if (yearNumber < 0 || yearNumber > 9999) return false;
    const hh_mm_ss clock{seconds - days};
    const auto put = [&text](std::size_t at, long long value, std::size_t width) {
        for (std::size_t index = width; index-- > 0; value /= 10)
            text[at + index] = static_cast<char>('0' + value % 10);
    };
    put(0, yearNumber, 4);
    text[4] = '-';
    put(5, static_cast<unsigned>(date.month()), 2);
    text[7] = '-';
    put(8, static_cast<unsigned>(date.day()), 2);
    text[10] = 'T';
    put(11, clock.hours().count(), 2);
    text[13] = ':';
    put(14, clock.minutes().count(), 2);
    text[16] = ':';
    put(17, clock.seconds().count(), 2);
    text[19] = 'Z';
    return true;
}

std::optional<Timestamp> isoTime(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM:SSZ": no fraction of a second, no other offset.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const std::string_view parts[] = {text.substr(0, 4),  text.substr(5, 2),  text.substr(8, 2),
                                      text.substr(11, 2), text.substr(14, 2), text.substr(17, 2)};
    for (const auto part : parts) {
        if (!allDigits(part)) return std::nullopt;
    }
    const year_month_day date{year{number(parts[0])}, month{static_cast<unsigned>(number(parts[1]))},
                              day{static_cast<unsigned>(number(parts[2]))}};
    const int hour = number(parts[3]);
    const int minute = number(parts[4]);
    const int second = number(parts[5]);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const sys_seconds time = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    if (time < earliestSecond || time > latestSecond) return std::nullopt;
    return Timestamp{time};
}

// Whole seconds and the fraction are converted apart, so a double's precision is spent on the
// seconds since 2001 rather than on nanoseconds since 1970.
double secondsSince2001(Timestamp time) {
    const auto sinceReference = time - referenceDate;
    const auto whole = floor<seconds>(sinceReference);
    return static_cast<double>(whole.count()) + duration<double>(sinceReference - whole).count();
}

std::optional<Timestamp> fromSecondsSince2001(double value) {
    // Compared as doubles first: converting a value beyond 64 bits to an integer is undefined.
    const double earliest = static_cast<double>((earliestSecond - referenceDate).count());
    const double latest = static_cast<double>((latestSecond - referenceDate).count());
    if (!(value >= earliest && value <= latest)) return std::nullopt;
    const double whole = std::floor(value);
    const auto fraction = duration_cast<Timestamp::duration>(duration<double>(value - whole));
    return referenceDate + seconds{static_cast<std::int64_t>(whole)} + fraction;
}

std::string kindName(const Value& json) {
    switch (json.type()) {
        case Value::value_t::null:
            return "null";
        case Value::value_t::object:
            return "a dictionary";
        case Value::value_t::array:
            return "an array";
        case Value::value_t::string:
            return "a string";
        case Value::value_t::boolean:
            return "bool";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return "a number";
        default:
            return "a value";
    }
}

void mismatch(Decoder& decoder, std::string_view expected, const Value& found) {
    decoder.fail(DecodingError::Kind::typeMismatch,
                 "Expected to decode " + std::string(expected) + " but found " + kindName(found) + " instead.");
}

}  // namespace detail

}  // namespace qm::json

namespace qm {

// A message is text for people: a name it quotes in other bytes (as some Linux programs write
// names) is saved with U+FFFD in their place, so no report, journal line or setting is lost to it.
json::Value qmJsonEncode(const LocalizedMessage& message, const json::Encoder&) {
    const std::string& english = message.english;
    return json::Value(json::isUtf8(english) ? english : utf8Repaired(english));
}

LocalizedMessage qmJsonDecode(std::type_identity<LocalizedMessage>, const json::Value& json, json::Decoder& decoder) {
    return LocalizedMessage::verbatim(json::decode<std::string>(json, decoder));
}

json::Value qmJsonEncode(const Uuid& uuid, const json::Encoder&) { return json::Value(uuid.text()); }

Uuid qmJsonDecode(std::type_identity<Uuid>, const json::Value& json, json::Decoder& decoder) {
    const auto uuid = Uuid::parse(json::decode<std::string>(json, decoder));
    if (!uuid)
        decoder.fail(json::DecodingError::Kind::dataCorrupted, "Attempted to decode UUID from invalid UUID string.");
    return *uuid;
}

}  // namespace qm
