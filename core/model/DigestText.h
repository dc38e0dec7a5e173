#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/model/ContentDigest.h"
#include "core/model/Json.h"

namespace qm {

// An inspection's digest as text: what ContentDigest::text() spells, or any other text a record
// holds. Reads and compares as that text, and is written and read in JSON as it. A text of
// ContentDigest's own form is kept as the digest's words and count (no block of its own, as a
// million findings each carry one); any other text, of a record or a test, as given.
class DigestText {
public:
    DigestText() = default;
    DigestText(const ContentDigest& digest);                                     // NOLINT(google-explicit-constructor)
    DigestText(std::string_view text);                                           // NOLINT(google-explicit-constructor)
    DigestText(const std::string& text) : DigestText(std::string_view(text)) {}  // NOLINT
    DigestText(const char* text) : DigestText(std::string_view(text)) {}         // NOLINT
    DigestText(const DigestText& other);
    DigestText(DigestText&& other) noexcept;
    DigestText& operator=(DigestText other) noexcept;
    ~DigestText();

    std::string str() const;
    operator std::string() const { return str(); }  // NOLINT(google-explicit-constructor)
    bool empty() const { return count_ < 0 && !heldText(); }
    void clear() { *this = DigestText(); }

    // Equal when they read the same text: a text of the digest's form is always kept as words.
    bool operator==(const DigestText& other) const;

    std::size_t hash() const;

private:
    const std::string* heldText() const;
    void swap(DigestText& other) noexcept;

    // count_ >= 0: the digest's four words and count. count_ < 0: the text given, held in a block
    // whose address words_[0] keeps (0 for the empty text).
    std::uint64_t words_[4] = {0, 0, 0, 0};
    std::int64_t count_ = -1;
};

inline std::ostream& operator<<(std::ostream& stream, const DigestText& text) { return stream << text.str(); }

json::Value qmJsonEncode(const DigestText& text, const json::Encoder& encoder);
DigestText qmJsonDecode(std::type_identity<DigestText>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm

template <>
struct std::hash<qm::DigestText> {
    std::size_t operator()(const qm::DigestText& text) const { return text.hash(); }
};
