/*
 * Parses a property list with libplist and offers typed reads of its top-level dictionary. parse
 * first turns text with a byte-order mark into plain UTF-8, then accepts the tree only if its root
 * is a dictionary, which the readers rely on when they look up a key. Each reader checks the
 * node's type before fetching the value, so a value of another type counts as missing. The nodes
 * they look up still belong to the tree and must not be freed separately.
 */
#include "core/apps/PropertyListDictionary.h"

#include <plist/plist.h>
#include <unicode/unistr.h>

#include <string_view>

namespace qm {

namespace {

// libplist reads an XML list only as UTF-8 without a byte-order mark; the platform's reader also
// takes a UTF-8 mark and UTF-16 with its mark (either byte order), as some editors save them.
// The bytes as UTF-8 without a mark; none when they carry no mark.
std::optional<std::string> withoutByteOrderMark(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) {
        return std::string(bytes.begin() + 3, bytes.end());
    }
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;
    if (!littleEndian && !bigEndian) return std::nullopt;
    // UTF-16 units are collected first and converted together, so that both halves of a surrogate
    // pair are present when the UTF-8 is made.
    icu::UnicodeString characters;
    // A last odd byte is no character; unpaired surrogates become U+FFFD in the UTF-8 text.
    for (std::size_t index = 2; index + 1 < bytes.size(); index += 2) {
        // After FF FE the bytes 41 00, and after FE FF the bytes 00 41, both give low 0x41 and
        // high 0x00, which is "A".
        const std::uint8_t low = littleEndian ? bytes[index] : bytes[index + 1];
        const std::uint8_t high = littleEndian ? bytes[index + 1] : bytes[index];
        characters.append(static_cast<char16_t>(low | (high << 8)));
    }
    std::string text;
    characters.toUTF8String(text);
    return text;
}

}  // namespace

// The root is held as void* so that the header does not need libplist's types; the cast restores
// the type here.
void PropertyListDictionary::Free::operator()(void* node) const { ::plist_free(static_cast<plist_t>(node)); }

std::optional<PropertyListDictionary> PropertyListDictionary::parse(std::span<const std::uint8_t> bytes) {
    // The view below may point into this string, so it has to live until parsing is done. Unmarked
    // bytes, including binary lists, are viewed in place without a copy.
    const auto converted = withoutByteOrderMark(bytes);
    const std::string_view text = converted
                                      ? std::string_view(*converted)
                                      : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // libplist takes a 32-bit length, so a larger size would be cut short by the cast. Input
    // holding nothing but a mark is empty by now and also stops here.
    if (text.empty() || text.size() > UINT32_MAX) return std::nullopt;
    plist_t parsed = nullptr;
    ::plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &parsed);
    // Ownership is taken before the checks, so a tree whose root is an array or text is freed on
    // the early return. A null root is never passed to the deleter.
    PropertyListDictionary dictionary(parsed);
    if (parsed == nullptr || ::plist_get_node_type(parsed) != PLIST_DICT) return std::nullopt;
    return dictionary;
}

std::optional<std::string> PropertyListDictionary::text(const char* key) const {
    const plist_t node = ::plist_dict_get_item(static_cast<plist_t>(root_.get()), key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
    std::uint64_t length = 0;
    const char* value = ::plist_get_string_ptr(node, &length);
    if (value == nullptr) return std::nullopt;
    // The copy uses the reported length and outlives the tree, whereas the pointer is libplist's
    // own.
    return std::string(value, length);
}

std::optional<bool> PropertyListDictionary::boolean(const char* key) const {
    const plist_t node = ::plist_dict_get_item(static_cast<plist_t>(root_.get()), key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_BOOLEAN) return std::nullopt;
    std::uint8_t value = 0;
    ::plist_get_bool_val(node, &value);
    return value != 0;
}

std::optional<Timestamp> PropertyListDictionary::date(const char* key) const {
    const plist_t node = ::plist_dict_get_item(static_cast<plist_t>(root_.get()), key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_DATE) return std::nullopt;
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    ::plist_get_date_val(node, &seconds, &microseconds);
    // Property-list dates count from 2001-01-01 00:00:00 UTC.
    constexpr std::chrono::seconds referenceDate{978'307'200};
    // A stored 0 becomes 978,307,200 seconds, and dates before 2001 have negative seconds that
    // bring the sum below that.
    return Timestamp(referenceDate + std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
}

std::optional<std::size_t> PropertyListDictionary::arrayCount(const char* key) const {
    const plist_t node = ::plist_dict_get_item(static_cast<plist_t>(root_.get()), key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_ARRAY) return std::nullopt;
    // An empty array gives 0, which differs from none for a missing key or another type.
    return ::plist_array_get_size(node);
}

}  // namespace qm
