/*
 * Parses a property list from memory with libplist and reads string values from its top-level
 * dictionary, owning the parsed tree.
 */
#include "core/protection/PropertyListDictionary.h"

#include <plist/plist.h>

namespace qm {

void PropertyListDictionary::Free::operator()(void* node) const { ::plist_free(static_cast<plist_t>(node)); }

std::optional<PropertyListDictionary> PropertyListDictionary::parse(std::span<const std::uint8_t> bytes) {
    // libplist takes a 32-bit length, so a larger input is refused before the cast below could cut
    // it.
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t parsed = nullptr;
    ::plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &parsed);
    // Takes over the tree before the checks, so that a root of another type is freed on the early
    // return.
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
    // The characters belong to the tree, so the caller gets a copy.
    return std::string(value, length);
}

}  // namespace qm
