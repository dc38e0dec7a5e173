/*
 * Orders dotted versions by their first unequal pair of pieces. Both texts are split into views,
 * so they must outlive the comparison, and each pair is compared as integers when both parse, else
 * as text.
 */
#include "core/base/VersionCompare.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/CanonicalOrder.h"
#include "core/base/TextPieces.h"

namespace qm::VersionCompare {
namespace {

std::vector<std::string_view> pieces(std::string_view version) { return nonEmptyPieces(version, '.'); }

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    const bool signed_ = text.starts_with('+') || text.starts_with('-');
    const auto digits = signed_ ? text.substr(1) : text;
    // Checked before parsing because the plus is cut off below: "+-5" would otherwise be read as
    // -5.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars takes a "-" but not a "+".
    const auto number = text.starts_with('+') ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Digits beyond 64 bits, such as 9223372036854775808, fail here and make the pair compare as
    // text.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

int comparePieces(std::string_view a, std::string_view b) {
    const auto numberA = wholeNumber(a);
    const auto numberB = wholeNumber(b);
    if (numberA && numberB) return *numberA < *numberB ? -1 : (*numberA > *numberB ? 1 : 0);
    // In canonical composition, UTF-8 byte order is the order of scalar values.
    const int order = canonicalForm(a).compare(canonicalForm(b));
    // compare() promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compare(std::string_view a, std::string_view b) {
    const auto piecesA = pieces(a);
    const auto piecesB = pieces(b);
    // For "1.0.1" against "1", the pairs are 1 and 1, 0 and the filled-in "0", then 1 and "0",
    // which gives 1. An empty text has no pieces and so equals "0".
    for (std::size_t index = 0; index < std::max(piecesA.size(), piecesB.size()); ++index) {
        const auto pieceA = index < piecesA.size() ? piecesA[index] : std::string_view("0");
        const auto pieceB = index < piecesB.size() ? piecesB[index] : std::string_view("0");
        if (const int order = comparePieces(pieceA, pieceB); order != 0) return order;
    }
    return 0;
}

}  // namespace qm::VersionCompare
