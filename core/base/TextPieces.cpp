/*
 * Splits a text at a separator, dropping empty pieces: "a,,b," gives "a" and "b". The views point
 * into the caller's characters, which must outlive them.
 */
#include "core/base/TextPieces.h"

namespace qm {

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const auto piece = text.substr(0, end);
        if (!piece.empty()) result.push_back(piece);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace qm
