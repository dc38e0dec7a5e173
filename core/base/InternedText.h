#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/base/TextComparisons.h"

namespace qm {

// A text from a small vocabulary (catalog keys, source identifiers, group labels), kept once for
// the whole process: each holder costs one pointer, and equal texts are the same pointer. It reads
// and compares like the std::string it holds; the empty text holds none.
class InternedText : public TextComparisons<InternedText> {
public:
    InternedText() = default;
    InternedText(std::string_view text);  // NOLINT(google-explicit-constructor)
    InternedText(const std::string& text) : InternedText(std::string_view(text)) {}  // NOLINT
    InternedText(const char* text) : InternedText(std::string_view(text)) {}         // NOLINT

    const std::string& str() const { return text_ ? *text_ : empty_; }
    std::string_view view() const { return str(); }
    operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
    operator std::string_view() const { return str(); }    // NOLINT(google-explicit-constructor)

    bool empty() const { return text_ == nullptr; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    auto begin() const { return str().begin(); }
    auto end() const { return str().end(); }
    bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return str().ends_with(suffix); }

    bool operator==(const InternedText& other) const { return text_ == other.text_; }
    std::strong_ordering operator<=>(const InternedText& other) const { return str() <=> other.str(); }

private:
    inline static const std::string empty_{};
    const std::string* text_ = nullptr;
};

inline std::ostream& operator<<(std::ostream& stream, const InternedText& text) { return stream << text.str(); }

inline std::string operator+(const InternedText& text, std::string_view more) {
    return std::string(text.str()).append(more);
}
inline std::string operator+(std::string_view before, const InternedText& text) {
    return std::string(before).append(text.str());
}

}  // namespace qm

// Hashes as the std::string it holds.
template <>
struct std::hash<qm::InternedText> {
    std::size_t operator()(const qm::InternedText& text) const { return std::hash<std::string>{}(text.str()); }
};
