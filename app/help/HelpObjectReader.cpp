/*
 * Checks the members of one JSON object as they are read and turns the first problem into a
 * LoadError prefixed with the object's context. Each typed read goes through the same lookup,
 * which records the key; the final unknown-field check compares the object with that record, so it
 * must run after every expected member has been read. The object is held by reference and must
 * outlive the reader and any JSON reference it returns.
 */
#include "app/help/HelpObjectReader.h"

namespace qm {

bool isBlankHelpString(const std::string& text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos; }

// Hyphens may repeat or come last: "a-1" and "a-" pass, while "1a", "-a" and "" do not.
bool isHelpIdentifier(const std::string& text) {
    if (text.empty() || text[0] < 'a' || text[0] > 'z') return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

void HelpObjectReader::fail(const std::string& body) const {
    throw HelpCatalogLoader::LoadError(context_ + ": " + body);
}

const nlohmann::json& HelpObjectReader::value(const std::string& key) {
    const auto found = object_.find(key);
    if (found == object_.end()) fail("missing " + key);
    // Recorded before the caller checks the type. Testing a key with `has` does not record it, so
    // an optional member must still be read to count as known.
    readKeys_.insert(key);
    return *found;
}

std::int64_t HelpObjectReader::integer(const std::string& key) {
    const auto& member = value(key);
    if (member.is_number_integer()) {
        // An unsigned value above INT64_MAX is clamped, as the signed conversion below could not
        // hold it. A number written as 1.0 is stored as floating point and is refused.
        if (member.is_number_unsigned() && member.get<std::uint64_t>() > INT64_MAX) return INT64_MAX;
        return member.get<std::int64_t>();
    }
    fail(key + " is not a number");
}

std::string HelpObjectReader::nonEmptyString(const std::string& key) {
    const auto& member = value(key);
    if (!member.is_string() || isBlankHelpString(member.get_ref<const std::string&>())) {
        fail(key + " is not a non-empty string");
    }
    return member.get<std::string>();
}

const nlohmann::json& HelpObjectReader::objectList(const std::string& key) {
    const auto& member = value(key);
    if (!member.is_array()) fail(key + " is not a list of objects");
    for (const auto& element : member) {
        if (!element.is_object()) fail(key + " is not a list of objects");
    }
    return member;
}

std::string HelpObjectReader::identifier(const std::string& key) {
    const std::string text = nonEmptyString(key);
    if (!isHelpIdentifier(text)) fail(key + " " + text + " is not a lowercase identifier");
    return text;
}

// An empty list is accepted, and so is an element of blanks alone; only a zero-length string is
// refused.
std::vector<std::string> HelpObjectReader::stringList(const std::string& key) {
    const auto& member = value(key);
    std::vector<std::string> result;
    if (!member.is_array()) fail(key + " is not a list of strings");
    for (const auto& element : member) {
        if (!element.is_string() || element.get_ref<const std::string&>().empty()) {
            fail(key + " is not a list of strings");
        }
        result.push_back(element.get<std::string>());
    }
    return result;
}

std::vector<HelpText> HelpObjectReader::textList(const std::string& key,
                                                 const HelpCatalogLoader::LabelKeys& labelKeys) {
    const auto& member = value(key);
    if (!member.is_array() || member.empty()) fail(key + " is not a non-empty list");
    std::vector<HelpText> result;
    std::size_t number = 0;
    for (const auto& element : member) {
        // Counted from 1 for the message: the second element of "items" in context "c" is reported
        // under "c items 2".
        ++number;
        result.push_back(
            HelpCatalogLoader::text(element, labelKeys, context_ + " " + key + " " + std::to_string(number), false));
    }
    return result;
}

void HelpObjectReader::rejectUnknownFields() const {
    // The set sorts the names, so the message lists every unread key in a stable order, such as
    // "unknown field a, b".
    std::set<std::string> unread;
    for (const auto& [key, member] : object_.items()) {
        if (!readKeys_.contains(key)) unread.insert(key);
    }
    if (unread.empty()) return;
    std::string names;
    for (const auto& key : unread) names += (names.empty() ? "" : ", ") + key;
    fail("unknown field " + names);
}

}  // namespace qm
