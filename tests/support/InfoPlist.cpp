/*
 * Builds a property list in memory with libplist and returns its serialized bytes. Nodes belong to
 * the dictionary or array they are put into, so freeing the root frees them all.
 */
#include "support/InfoPlist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace qm::testing {

std::string infoPlist(const std::map<std::string, std::string>& texts, std::optional<int> audioComponents,
                      bool binary) {
    const std::unique_ptr<void, void (*)(plist_t)> root(::plist_new_dict(), ::plist_free);
    for (const auto& [key, value] : texts)
        ::plist_dict_set_item(root.get(), key.c_str(), ::plist_new_string(value.c_str()));
    // A count of 0 still writes an empty array, whereas no count leaves the key out.
    if (audioComponents) {
        plist_t components = ::plist_new_array();
        for (int index = 0; index < *audioComponents; ++index)
            ::plist_array_append_item(components, ::plist_new_dict());
        ::plist_dict_set_item(root.get(), "AudioComponents", components);
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (binary) {
        ::plist_to_bin(root.get(), &bytes, &length);
    } else {
        ::plist_to_xml(root.get(), &bytes, &length);
    }
    if (bytes == nullptr) throw std::runtime_error("libplist wrote no property list");
    // The length is passed along because the binary encoding may contain zero bytes.
    std::string out(bytes, length);
    std::free(bytes);  // libplist 2.2 hands out malloc-ed buffers
    return out;
}

}  // namespace qm::testing
