#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "core/model/Json.h"

namespace qm {

// The keyed view of one object of the cleanup status document whose key set has been checked.
// Values are read through the core reader, so a wrong type or null is the reader's own error;
// every rule of the document itself is refused with `reject`.
class BrakeFields {
public:
    // The reader's error when `object` is not an object; `reject` when a required key is missing
    // or a key is neither required nor optional.
    BrakeFields(const json::Value& object, json::Decoder& decoder, std::initializer_list<std::string_view> required,
                std::initializer_list<std::string_view> optional);

    // Rejects unless the object's keys are exactly `keys`.
    void requireExactly(std::initializer_list<std::string_view> keys) const;

    bool contains(std::string_view key) const { return keys_.contains(key); }
    const json::Value& value(std::string_view key) const { return object_.find(key).value(); }
    json::Decoder& decoder() const { return decoder_; }

    // A present key's value, read as T under the key's coding path.
    template <class T>
    T read(std::string_view key) const {
        return json::readField<T>(object_, key, decoder_);
    }

    // The one error of a rule the document breaks, at this object's coding path.
    [[noreturn]] void reject() const;

private:
    const json::Value& object_;
    json::Decoder& decoder_;
    std::set<std::string, std::less<>> keys_;
};

// The text of every rejection of the strict decoder.
inline constexpr std::string_view invalidCleanupBrakeSnapshot = "Invalid cleanup brake snapshot.";

}  // namespace qm
