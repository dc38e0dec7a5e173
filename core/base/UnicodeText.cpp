/*
 * Classifies, lower-cases and trims UTF-8 text held in byte views, leaving what lies beyond ASCII
 * to ICU. The letter tests decide a byte below 0x80 directly and decode a whole character
 * otherwise. Offsets count bytes and are narrowed to ICU's int32_t, so a text must be shorter than
 * 2 GiB. Nothing is kept between calls.
 */
#include "core/base/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace qm {
namespace {

bool isLetterOrNumber(UChar32 character) {
    if (character < 0) return false;  // an ill-formed sequence is no letter
    // The mask has one bit per general category, so one AND covers all letter and number
    // categories, Ⅷ and ½ included.
    return (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

const uint8_t* bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

}  // namespace

bool isASCIILetterOrDigit(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool isASCII(std::string_view text) {
    // No early exit: a plain loop over every byte is vectorised and faster on names and paths.
    unsigned char seen = 0;
    // A byte of 0x80 or more leaves its top bit in `seen` for good; an empty text leaves 0 and
    // counts as ASCII.
    for (const char c : text) seen |= static_cast<unsigned char>(c);
    return seen < 0x80;
}

std::string lowercased(std::string_view text) {
    std::string result;
    lowercase(text, result);
    return result;
}

void lowercase(std::string_view text, std::string& result) {
    if (isASCII(text)) {
        result.assign(text);
        for (char& c : result) c = lowercasedASCII(c);
        return;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Composition has to follow the lower-casing: "E" with a separate U+0301 first becomes "e"
    // with U+0301, then the single é. The root locale keeps the result independent of the user's
    // language.
    unicode.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // toUTF8String appends, so the old content must go first.
    result.clear();
    if (U_SUCCESS(status)) {
        const icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status)) {
            composed.toUTF8String(result);
            return;
        }
    }
    // Without normalisation data the lower-cased text is still the best form to match.
    unicode.toUTF8String(result);
}

bool letterOrNumberBefore(std::string_view text, std::size_t index) {
    if (index == 0) return false;
    // The last byte is enough to tell: in UTF-8 a byte below 0x80 is always a whole character.
    const auto before = static_cast<unsigned char>(text[index - 1]);
    if (before < 0x80) return isASCIILetterOrDigit(static_cast<char>(before));
    auto offset = static_cast<int32_t>(index);
    UChar32 character = 0;
    // Moves `offset` back to the character's first byte: for "é" (C3 A9) and index 2 it reads A9,
    // then C3, and gives U+00E9.
    U8_PREV(bytes(text), 0, offset, character);
    return isLetterOrNumber(character);
}

bool letterOrNumberAt(std::string_view text, std::size_t index) {
    if (index >= text.size()) return false;
    const auto first = static_cast<unsigned char>(text[index]);
    if (first < 0x80) return isASCIILetterOrDigit(static_cast<char>(first));
    auto offset = static_cast<int32_t>(index);
    UChar32 character = 0;
    U8_NEXT(bytes(text), offset, static_cast<int32_t>(text.size()), character);
    return isLetterOrNumber(character);
}

// The edges of the text count as boundaries. "cat" at 2 in "a cat, b" stands between a space and a
// comma and passes; in "cats" the "s" rules it out.
bool standsAsWord(std::string_view text, std::size_t index, std::size_t length) {
    return !letterOrNumberBefore(text, index) && !letterOrNumberAt(text, index + length);
}

std::string trimmed(std::string_view text) {
    auto start = static_cast<int32_t>(0);
    auto end = static_cast<int32_t>(text.size());
    while (start < end) {
        auto next = start;
        UChar32 character = 0;
        U8_NEXT(bytes(text), next, end, character);
        // `start` moves only past a character known to be white space, so an ill-formed sequence
        // ends the trimming and is kept.
        if (character < 0 || !u_isUWhiteSpace(character)) break;
        start = next;
    }
    while (end > start) {
        auto previous = end;
        UChar32 character = 0;
        // With `start` as the lower limit the backward scan can't re-enter what the first loop
        // removed; a text of white space alone has start == end by now and gives an empty string.
        U8_PREV(bytes(text), start, previous, character);
        if (character < 0 || !u_isUWhiteSpace(character)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

}  // namespace qm
