#pragma once

#include <string_view>
#include <vector>

namespace qm {

// The pieces of the text between the separators, in order, empty pieces dropped: "a,,b," gives
// "a" and "b". Views into `text`.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator);

}  // namespace qm
