/*
 * Checks the key set of a JSON object once, on construction, so that decoders can then read its
 * fields without meeting a missing required key or an unknown one. The object and the decoder are
 * held by reference and must outlive the view.
 */
#include "app/brake/BrakeFields.h"

#include <algorithm>

namespace qm {

BrakeFields::BrakeFields(const json::Value& object, json::Decoder& decoder,
                         std::initializer_list<std::string_view> required,
                         std::initializer_list<std::string_view> optional)
    : object_(object), decoder_(decoder) {
    if (!object.is_object()) json::detail::mismatch(decoder, "a keyed object", object);
    for (const auto& item : object.items()) keys_.insert(item.key());
    for (const auto key : required) {
        if (!keys_.contains(key)) reject();
    }
    // Every key present must be named in one of the two lists; an unknown key is refused rather
    // than ignored.
    for (const auto& key : keys_) {
        const auto known = [&](std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), key) != names.end();
        };
        if (!known(required) && !known(optional)) reject();
    }
}

void BrakeFields::requireExactly(std::initializer_list<std::string_view> keys) const {
    // Equal size plus every key present means equal sets, provided the caller lists no key twice.
    if (keys.size() != keys_.size()) reject();
    for (const auto key : keys) {
        if (!keys_.contains(key)) reject();
    }
}

void BrakeFields::reject() const {
    decoder_.fail(json::DecodingError::Kind::dataCorrupted, std::string(invalidCleanupBrakeSnapshot));
}

}  // namespace qm
