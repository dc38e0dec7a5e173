#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace qm {

// Equality and order against every kind of string for a text type that reads through view(), so
// it compares as the std::string it stands for.
template <class Text>
struct TextComparisons {
    friend bool operator==(const Text& text, std::string_view other) { return text.view() == other; }
    friend std::strong_ordering operator<=>(const Text& text, std::string_view other) { return text.view() <=> other; }
    friend bool operator==(const Text& text, const std::string& other) { return text.view() == other; }
    friend std::strong_ordering operator<=>(const Text& text, const std::string& other) {
        return text.view() <=> std::string_view(other);
    }
    friend bool operator==(const Text& text, const char* other) { return text.view() == other; }
    friend std::strong_ordering operator<=>(const Text& text, const char* other) {
        return text.view() <=> std::string_view(other);
    }
};

}  // namespace qm
