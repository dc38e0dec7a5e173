#include "core/apps/PropertyListDictionary.h"

#include <plist/plist.h>

namespace qm {

void PropertyListDictionary::Free::operator()(void* node) const { ::plist_free(static_cast<plist_t>(node)); }

std::optional<PropertyListDictionary> PropertyListDictionary::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t parsed = nullptr;
    ::plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &parsed);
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
    return Timestamp(referenceDate + std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
}

std::optional<std::size_t> PropertyListDictionary::arrayCount(const char* key) const {
    const plist_t node = ::plist_dict_get_item(static_cast<plist_t>(root_.get()), key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_ARRAY) return std::nullopt;
    return ::plist_array_get_size(node);
}

}  // namespace qm
