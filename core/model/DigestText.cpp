/*
 * Keeps a digest text in one of two forms, told apart by the sign of count_. Text passes through
 * digestSpelled(): the exact digest form becomes four words and a count, and other non-empty text
 * goes into a heap string whose address sits in words_[0]. Each object owns its string, so copying
 * allocates a new one, while moving and assigning swap. Equality and hashing rely on digest-form
 * text never being held as a string.
 */
#include "core/model/DigestText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "core/base/Hashing.h"

namespace qm {

namespace {

// The digest the text spells in ContentDigest::text()'s form exactly, else none.
std::optional<ContentDigest> digestSpelled(std::string_view text) {
    constexpr std::size_t wordDigits = 16;
    // The shortest digest text has 66 characters: 64 digits, "-" and one digit of count. Checking
    // the size first keeps the index 64 in range.
    if (text.size() < 4 * wordDigits + 2 || text[4 * wordDigits] != '-') return std::nullopt;
    std::uint64_t words[4] = {};
    for (std::size_t index = 0; index < 4; ++index) {
        const char* first = text.data() + index * wordDigits;
        const auto [end, error] = std::from_chars(first, first + wordDigits, words[index], 16);
        // from_chars stops without an error at the first character that is no digit, so a word cut
        // short shows only in `end`.
        if (error != std::errc{} || end != first + wordDigits) return std::nullopt;
    }
    std::int64_t count = 0;
    const char* first = text.data() + 4 * wordDigits + 1;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), count);
    // A count too large for 64 bits is an error here, and the text is then held as given.
    if (error != std::errc{} || end != text.data() + text.size() || count < 0) return std::nullopt;
    const ContentDigest digest{words[0], words[1], words[2], words[3], count};
    // Upper-case digits, a sign or leading zeros spell the same numbers another way.
    if (digest.text() != text) return std::nullopt;
    return digest;
}

}  // namespace

DigestText::DigestText(const ContentDigest& digest)
    : words_{digest.a, digest.b, digest.c, digest.d}, count_(digest.count < 0 ? -1 : digest.count) {
    // A negative count would read as the mark of held text, so such a digest is kept as its
    // spelling.
    if (digest.count < 0) words_[0] = reinterpret_cast<std::uintptr_t>(new std::string(digest.text()));
}

DigestText::DigestText(std::string_view text) {
    if (text.empty()) return;
    if (const auto digest = digestSpelled(text)) {
        *this = DigestText(*digest);
    } else {
        words_[0] = reinterpret_cast<std::uintptr_t>(new std::string(text));
    }
}

// Delegating first makes the object a valid empty text before anything is allocated.
DigestText::DigestText(const DigestText& other) : DigestText() {
    if (const std::string* text = other.heldText()) {
        words_[0] = reinterpret_cast<std::uintptr_t>(new std::string(*text));
    } else {
        std::copy(std::begin(other.words_), std::end(other.words_), words_);
        count_ = other.count_;
    }
}

// Starts as the empty text through the member initialisers, which is what the swap leaves in
// `other`.
DigestText::DigestText(DigestText&& other) noexcept { swap(other); }

// The parameter is already a copy or a moved value, so self-assignment works, and the old string
// goes with it.
DigestText& DigestText::operator=(DigestText other) noexcept {
    swap(other);
    return *this;
}

DigestText::~DigestText() { delete heldText(); }

void DigestText::swap(DigestText& other) noexcept {
    std::swap(words_, other.words_);
    std::swap(count_, other.count_);
}

// With count_ at 0 or above, words_[0] is digest bits and must not be read as an address.
const std::string* DigestText::heldText() const {
    return count_ < 0 ? reinterpret_cast<const std::string*>(static_cast<std::uintptr_t>(words_[0])) : nullptr;
}

std::string DigestText::str() const {
    if (count_ >= 0) return ContentDigest{words_[0], words_[1], words_[2], words_[3], count_}.text();
    const std::string* text = heldText();
    return text ? *text : std::string();
}

bool DigestText::operator==(const DigestText& other) const {
    // When just one side is held text the counts differ in sign, so the result is false.
    if (count_ >= 0 || other.count_ >= 0) {
        return count_ == other.count_ && std::equal(std::begin(words_), std::end(words_), other.words_);
    }
    const std::string* text = heldText();
    const std::string* otherText = other.heldText();
    return (text ? std::string_view(*text) : std::string_view()) ==
           (otherText ? std::string_view(*otherText) : std::string_view());
}

std::size_t DigestText::hash() const {
    // Hashes the characters, not the address, so that equal texts in separate blocks hash alike.
    if (count_ < 0) {
        const std::string* text = heldText();
        return std::hash<std::string_view>{}(text ? std::string_view(*text) : std::string_view());
    }
    std::size_t seed = static_cast<std::size_t>(count_);
    for (const std::uint64_t word : words_) hashCombine(seed, word);
    return seed;
}

json::Value qmJsonEncode(const DigestText& text, const json::Encoder&) { return json::Value(text.str()); }

DigestText qmJsonDecode(std::type_identity<DigestText>, const json::Value& json, json::Decoder& decoder) {
    return DigestText(json::decode<std::string>(json, decoder));
}

}  // namespace qm
