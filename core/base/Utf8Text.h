#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// Bytes read from outside (archive names, attribute names) as UTF-8 text: every ill-formed
// sequence becomes U+FFFD, so the result is always valid UTF-8. Zero bytes are kept.
std::string utf8Repaired(std::span<const std::uint8_t> bytes);
std::string utf8Repaired(std::string_view bytes);
// As utf8Repaired, with every control character (C0, DEL, C1; line breaks and tabs too) replaced
// by U+FFFD as well: text from outside that goes into a dialog of one paragraph.
std::string utf8WithoutControls(std::string_view bytes);

// The first `count` characters of valid UTF-8 text, counted as a reader sees them (grapheme
// clusters, so a letter with its combining accent is one character); all of it when shorter.
std::string leadingCharacters(std::string_view text, std::size_t count);

}  // namespace qm
