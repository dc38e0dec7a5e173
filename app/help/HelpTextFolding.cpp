/*
 * Turns text into the form that searching compares, and cuts text into words. foldedHelpText()
 * runs its steps in a fixed order: case, widths, decomposition, removal of marks, composition.
 * helpSearchWords() does no folding of its own, so its words keep the spelling they came in.
 */
#include "app/help/HelpTextFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qm {

namespace {

// Full-width letters, digits and signs and half-width kana become their usual forms: each
// character of the Halfwidth and Fullwidth Forms block, and the ideographic space, is replaced by
// its compatibility form. Nothing else is touched, so Hangul syllables stay whole.
icu::UnicodeString withUsualWidths(const icu::UnicodeString& text, const icu::Normalizer2& nfkc) {
    icu::UnicodeString result;
    for (int32_t at = 0; at < text.length();) {
        const UChar32 c = text.char32At(at);
        icu::UnicodeString mapped;
        // A half-width voiced sound mark becomes a combining mark here, which withoutMarks() then
        // drops, so half-width and full-width kana fold alike.
        if ((c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF)) && nfkc.getDecomposition(c, mapped)) {
            result.append(mapped);
        } else {
            result.append(c);
        }
        // Steps by one or two UTF-16 units, so a surrogate pair is read as one character.
        at += U16_LENGTH(c);
    }
    return result;
}

icu::UnicodeString withoutMarks(const icu::UnicodeString& decomposed) {
    icu::UnicodeString result;
    for (int32_t at = 0; at < decomposed.length();) {
        const UChar32 c = decomposed.char32At(at);
        // Works only on decomposed text: a composed "é" is a letter and would stay, while "e" plus
        // its accent loses the accent.
        if (u_charType(c) != U_NON_SPACING_MARK) result.append(c);
        at += U16_LENGTH(c);
    }
    return result;
}

}  // namespace

std::string foldedHelpText(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    // Checked before the normalizers are used, as they are null after a failure; the text then
    // comes back unfolded.
    if (U_FAILURE(status)) return std::string(text);
    unicode = withUsualWidths(unicode, *nfkc);
    unicode = withoutMarks(nfd->normalize(unicode, status));
    // Decomposing split Hangul syllables into their letters; composing joins them again.
    unicode = nfc->normalize(unicode, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::vector<std::string> helpSearchWords(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::vector<std::string> words;
    icu::UnicodeString word;
    // Ends the current word. An empty one is skipped, so leading, trailing or doubled spaces give
    // no empty words: " a  b " yields "a" and "b".
    const auto flush = [&] {
        if (word.isEmpty()) return;
        std::string utf8;
        word.toUTF8String(utf8);
        words.push_back(std::move(utf8));
        word.remove();
    };
    for (int32_t at = 0; at < unicode.length();) {
        const UChar32 c = unicode.char32At(at);
        if (u_isUWhiteSpace(c)) {
            flush();
        } else {
            word.append(c);
        }
        at += U16_LENGTH(c);
    }
    // The last word has no white space after it to end it.
    flush();
    return words;
}

}  // namespace qm
