#include "app/brake/BrakeTextForm.h"

#include <cstddef>

namespace qm::BrakeTextForm {

namespace {

bool isAsciiDigit(char character) { return character >= '0' && character <= '9'; }
bool isAsciiLower(char character) { return character >= 'a' && character <= 'z'; }
bool isAsciiLetterOrDigit(char character) {
    return isAsciiDigit(character) || isAsciiLower(character) || (character >= 'A' && character <= 'Z');
}

}  // namespace

bool isVersion(std::string_view text) {
    std::size_t groups = 0;
    std::size_t digits = 0;
    for (const char character : text) {
        if (isAsciiDigit(character)) {
            if (++digits > 9) return false;
        } else if (character == '.' && digits > 0) {
            if (++groups == 3) return false;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool isSourceID(std::string_view text) {
    if (text.empty() || text.size() > 64 || !isAsciiLower(text.front())) return false;
    for (const char character : text) {
        if (!isAsciiLetterOrDigit(character)) return false;
    }
    return true;
}

}  // namespace qm::BrakeTextForm
