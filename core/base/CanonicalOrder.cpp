/*
 * Sorts text by its composed form and uses the raw bytes only to break ties. The comparison builds
 * both forms anew on each call unless both texts are ASCII.
 */
#include "core/base/CanonicalOrder.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "core/base/UnicodeText.h"

namespace qm {

std::string canonicalForm(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string result;
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        const icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status)) {
            composed.toUTF8String(result);
            return result;
        }
    }
    // Without normalisation data the repaired text is the closest order there is.
    unicode.toUTF8String(result);
    return result;
}

bool canonicallyPrecedes(std::string_view first, std::string_view second) {
    if (!isASCII(first) || !isASCII(second)) {
        // UTF-8 byte order is scalar order.
        const std::string firstForm = canonicalForm(first);
        const std::string secondForm = canonicalForm(second);
        if (firstForm != secondForm) return firstForm < secondForm;
    }
    // Reached by ASCII pairs and by equal forms: 65 CC 81 and C3 A9 both compose to U+00E9, and 65
    // sorts first.
    return first < second;
}

}  // namespace qm
