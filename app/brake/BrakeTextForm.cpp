/*
 * Checks the spelling of versions, source ids and build numbers without converting or changing
 * them.
 */
#include "app/brake/BrakeTextForm.h"

#include <cstddef>

#include "core/base/NameText.h"

namespace qm::BrakeTextForm {

namespace {

bool isAsciiDigit(char character) { return character >= '0' && character <= '9'; }
bool isAsciiLower(char character) { return character >= 'a' && character <= 'z'; }

}  // namespace

bool isVersion(std::string_view text) {
    std::size_t groups = 0;
    std::size_t digits = 0;
    for (const char character : text) {
        if (isAsciiDigit(character)) {
            // The count restarts after each dot, so the limit holds per group and leading zeros
            // count towards it.
            if (++digits > 9) return false;
        } else if (character == '.' && digits > 0) {
            // Counts dots, not groups: "2.4.10" has two and passes, and a third dot is refused.
            if (++groups == 3) return false;
            digits = 0;
        } else {
            return false;
        }
    }
    // False for empty text and for a trailing dot, as in "1.", where the last group has no digits.
    return digits > 0;
}

bool isSourceID(std::string_view text) {
    return !text.empty() && text.size() <= 64 && isAsciiLower(text.front()) && isASCIIAlphanumeric(text);
}

bool isBuildNumber(std::int64_t number) { return number >= 1 && number <= 2147483647; }

}  // namespace qm::BrakeTextForm
