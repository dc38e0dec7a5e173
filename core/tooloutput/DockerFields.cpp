/*
 * Reads single values out of docker's JSON, where the same field may arrive as a number, a text or
 * an object. Callers fetch a key with member and hand the pointer, null included, to the reader
 * for the kind they expect. Sizes go through a number path or a text path, and both refuse what
 * does not fit a signed 64-bit value. Each reader checks the JSON kind before taking the value, so
 * an unexpected kind ends in a default instead of a type error.
 */
#include "core/tooloutput/DockerFields.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/base/TextPieces.h"

namespace qm::DockerFields {
namespace {

// Every count here must fit a signed 64-bit value: sizes become signed tool measurements.
constexpr double kFirstOutOfRange = 9223372036854775808.0;  // 2^63

// Strips spaces and tabs only. The result is a view into the same characters, and a text of blanks
// alone gives an empty one.
std::string_view trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C-locale notation alone: an optional sign, digits with an optional fraction (at least one
// digit on either side of the point) and an optional exponent. No blanks, no "inf", "nan" or hex.
std::optional<double> decimalNumber(std::string_view text) {
    // The position moves through sign, digits, point and exponent in turn. For "1.5e3" it counts
    // two mantissa digits, then one exponent digit, and stops at the end of the text.
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        return at - start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t mantissaDigits = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissaDigits += digits();
    }
    // Refuses a lone sign or point, while "5." and ".5" pass with one digit each.
    if (mantissaDigits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return std::nullopt;
    }
    // Anything left over, such as the "Gi" in "1.5Gi", makes the whole text no number.
    if (at != text.size()) return std::nullopt;

    // The grammar is checked above, so strtod_l reads exactly the whole text, in the C locale
    // whatever the process's locale; too large a value gives HUGE_VAL, too small one 0.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    return ::strtod_l(copy.c_str(), nullptr, cLocale);
}

// A count of bytes truncated toward zero; none outside 0 to 2^63 - 1 (a value between -1 and 0
// truncates to 0).
std::optional<ByteCount> byteCount(double value) {
    // The range is checked before the cast, since converting a double that does not fit the
    // integer type is undefined. The bound is 2^63 with ">=" because 2^63 - 1 has no exact double.
    if (!std::isfinite(value) || value <= -1 || value >= kFirstOutOfRange) return std::nullopt;
    const double truncated = std::trunc(value);
    return ByteCount{truncated <= 0 ? 0 : static_cast<std::uint64_t>(truncated)};
}

std::optional<ByteCount> sizeFromNumber(const json::Value& number) {
    if (number.is_number_integer()) {
        if (number.is_number_unsigned()) {
            const auto value = number.get<std::uint64_t>();
            // Compared as unsigned: the largest signed value plus one is 2^63, the first count
            // refused.
            if (value >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
            return ByteCount{value};
        }
        return ByteCount::fromSigned(number.get<std::int64_t>());
    }
    const double value = number.get<double>();
    if (std::isnan(value)) return std::nullopt;
    // Comes before byteCount, which refuses -1 and below: the number -2.5 gives zero here, while
    // the text "-2.5" gives no size.
    if (value < 1) return ByteCount::zero;
    return byteCount(value);
}

std::optional<ByteCount> sizeFromText(std::string_view text) {
    text = trimmedBlanks(text);
    if (text.empty() || text == "N/A") return std::nullopt;
    if (const auto parenthesis = text.find('('); parenthesis != std::string_view::npos) {
        text = trimmedBlanks(text.substr(0, parenthesis));
    }
    static constexpr std::pair<std::string_view, double> units[] = {
        {"TB", 1e12}, {"GB", 1e9}, {"MB", 1e6}, {"kB", 1e3}, {"KB", 1e3}, {"B", 1},
    };
    // "1.5GB" passes over "TB", matches "GB" and gives 1.5 * 1e9 = 1500000000. A suffix whose
    // remainder is no number does not end the search: "1.5GiB" matches only "B", leaves "1.5Gi",
    // and falls through to none.
    for (const auto& [unit, factor] : units) {
        if (!text.ends_with(unit)) continue;
        if (const auto number = decimalNumber(trimmedBlanks(text.substr(0, text.size() - unit.size())))) {
            return byteCount(*number * factor);
        }
    }
    // A text without a unit counts as bytes, so "100" gives 100.
    if (const auto number = decimalNumber(text)) return byteCount(*number);
    return std::nullopt;
}

}  // namespace

// The pointer leads into `object`, so it holds only while that value lives unchanged.
const json::Value* member(const json::Value& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string text(const json::Value& object, std::string_view key) {
    const auto* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<ByteCount> parseSize(const json::Value* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return sizeFromNumber(*value);
    if (value->is_string()) return sizeFromText(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::map<std::string, std::string> parseLabels(const json::Value* value) {
    std::map<std::string, std::string> labels;
    if (!value) return labels;
    if (value->is_object()) {
        for (const auto& [key, entry] : value->items()) {
            // One value that is not a text drops the labels already collected too, so callers
            // never get part of an object.
            if (!entry.is_string()) return {};
            labels[key] = entry.get<std::string>();
        }
        return labels;
    }
    if (!value->is_string()) return labels;
    for (const auto& piece : splitList(value->get_ref<const std::string&>())) {
        // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c". A comma inside a
        // value still splits: "k=x,y" gives "k" the value "x", and "y" is skipped.
        const auto equals = piece.find('=');
        if (equals == std::string::npos) continue;
        labels[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    return labels;
}

std::optional<json::Value> singleObject(std::string_view output) {
    // The last argument turns exceptions off, so bad input comes back as a discarded value, tested
    // next.
    const auto value = json::Value::parse(output, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    if (value.is_object()) return value;
    if (value.is_array() && value.size() == 1 && value.front().is_object()) return value.front();
    return std::nullopt;
}

// Unlike parseLabels, keeps an empty object (an empty map) apart from an unusable value (none).
std::optional<std::map<std::string, std::string>> objectLabels(const json::Value* value) {
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, std::string> labels;
    for (const auto& [key, entry] : value->items()) {
        if (!entry.is_string()) return std::nullopt;
        labels.emplace(key, entry.get<std::string>());
    }
    return labels;
}

// An empty array gives an empty list, not none.
std::optional<std::vector<std::string>> texts(const json::Value* value) {
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> result;
    for (const auto& element : *value) {
        if (!element.is_string()) return std::nullopt;
        result.push_back(element.get<std::string>());
    }
    return result;
}

std::vector<std::string> mountNames(const json::Value& mounts) {
    std::vector<std::string> names;
    if (!mounts.is_array()) return names;
    for (const auto& mount : mounts) {
        // An element that is not an object makes both lookups null and adds an empty text, so
        // positions still match the array. An empty "Name" is a text and wins over "Source".
        const auto* name = member(mount, "Name");
        const auto* source = member(mount, "Source");
        if (name && name->is_string()) {
            names.push_back(name->get<std::string>());
        } else if (source && source->is_string()) {
            names.push_back(source->get<std::string>());
        } else {
            names.emplace_back();
        }
    }
    return names;
}

std::int64_t decimalCount(const json::Value* value) {
    if (!value) return 0;
    if (value->is_number_integer()) {
        // A larger unsigned value would turn negative in the signed conversion below.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return 0;
        }
        return value->get<std::int64_t>();
    }
    if (!value->is_string()) return 0;
    std::string_view digits = value->get_ref<const std::string&>();
    const bool negative = digits.starts_with('-');
    // from_chars accepts no "+", so that sign is dropped for good, while "-" is put back below.
    // Only one sign is removed, so "+-5" fails the digit test.
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return 0;
    // Read with the sign, so the most negative count is still within range.
    const std::string_view signedDigits(digits.data() - (negative ? 1 : 0), digits.size() + (negative ? 1 : 0));
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), count);
    // Overflow gives 0: "9223372036854775808" is out of range, while the same digits with "-" are
    // the lowest value and pass.
    return error == std::errc{} && end == signedDigits.data() + signedDigits.size() ? count : 0;
}

bool flag(const json::Value* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    return value->is_string() && value->get_ref<const std::string&>() == "true";
}

std::vector<std::string> splitList(std::string_view text) {
    const auto pieces = nonEmptyPieces(text, ',');
    // Builds strings of its own, so the result does not depend on the life of `text`.
    return {pieces.begin(), pieces.end()};
}

}  // namespace qm::DockerFields
