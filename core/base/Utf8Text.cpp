#include "core/base/Utf8Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/base/UnicodeText.h"

namespace qm {

std::string utf8Repaired(std::span<const std::uint8_t> bytes) {
    return utf8Repaired(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string utf8Repaired(std::string_view bytes) {
    // ASCII is valid UTF-8 as it is; most names and paths are, and skip the round trip.
    if (isASCII(bytes)) return std::string(bytes);
    // ICU replaces each maximal ill-formed subsequence with U+FFFD, as Unicode recommends.
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(text);
    return text;
}

std::string utf8WithoutControls(std::string_view bytes) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
    for (int32_t index = 0; index < unicode.length(); ++index) {
        const char16_t unit = unicode.charAt(index);
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) unicode.setCharAt(index, 0xFFFD);
    }
    std::string text;
    unicode.toUTF8String(text);
    return text;
}

std::string leadingCharacters(std::string_view text, std::size_t count) {
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::string result;
    if (U_FAILURE(status)) {
        // Without break rules, code points are the closest measure of characters.
        unicode.tempSubString(0, unicode.moveIndex32(0, static_cast<int32_t>(count))).toUTF8String(result);
        return result;
    }
    characters->setText(unicode);
    int32_t end = characters->first();
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) {
            break;
        }
        end = next;
    }
    unicode.tempSubString(0, end).toUTF8String(result);
    return result;
}

}  // namespace qm
