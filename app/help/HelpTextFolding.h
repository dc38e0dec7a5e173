#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The form help texts and queries are compared in: case folded, accents and other marks taken
// off, full-width and half-width forms made usual width, then composed (NFC). "CAFÉ" and "ＡＢＣ" fold to
// "cafe" and "abc".
std::string foldedHelpText(std::string_view text);

// The words of a text, split at every Unicode white-space character, empty pieces dropped.
std::vector<std::string> helpSearchWords(std::string_view text);

}  // namespace qm
