#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// The lower-case form under which names are matched: Unicode full lower-casing in the root
// locale, then NFC, so a name stored decomposed matches a needle written composed. Ill-formed
// UTF-8 sequences become U+FFFD. ASCII text takes a fast path with the same result.
std::string lowercased(std::string_view text);
// The same written into `result`, reusing its storage.
void lowercase(std::string_view text, std::string& result);

// The byte with an ASCII capital letter made small; any other byte unchanged.
inline char lowercasedASCII(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Whether the byte is an ASCII letter or digit.
bool isASCIILetterOrDigit(char byte);

// Whether every byte of the text is ASCII.
bool isASCII(std::string_view text);

// Whether the character that ends just before `index` (when `index` is 0, none) is a Unicode
// letter or number (general categories L and N). `index` is a byte offset on a character boundary.
bool letterOrNumberBefore(std::string_view text, std::size_t index);

// Whether the character that starts at `index` (when `index` is the end, none) is a Unicode
// letter or number.
bool letterOrNumberAt(std::string_view text, std::size_t index);

// Whether the `length` bytes at `index` stand as a word of their own: neither the character
// before them nor the one after them is a letter or number.
bool standsAsWord(std::string_view text, std::size_t index, std::size_t length);

// The text without the white space and line breaks (Unicode White_Space) at its start and end.
std::string trimmed(std::string_view text);

}  // namespace qm
