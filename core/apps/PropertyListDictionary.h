#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/base/Timestamp.h"

namespace qm {

// The top-level dictionary of a property list (XML or binary), parsed by libplist and freed with
// the object. Texts, booleans and dates are read from it. An XML list may begin with a UTF-8
// byte-order mark or be UTF-16 with its mark, as the platform's reader accepts.
class PropertyListDictionary {
public:
    // None when the bytes do not parse or the top level is not a dictionary.
    static std::optional<PropertyListDictionary> parse(std::span<const std::uint8_t> bytes);

    // The value for the key when it is text; none otherwise.
    std::optional<std::string> text(const char* key) const;
    // The value for the key when it is a boolean; none otherwise.
    std::optional<bool> boolean(const char* key) const;
    // The value for the key when it is a date; none otherwise.
    std::optional<Timestamp> date(const char* key) const;
    // The number of elements of the value for the key when it is an array; none otherwise.
    std::optional<std::size_t> arrayCount(const char* key) const;

private:
    struct Free {
        void operator()(void* node) const;
    };
    explicit PropertyListDictionary(void* root) : root_(root) {}
    std::unique_ptr<void, Free> root_;
};

}  // namespace qm
