#include "core/plugins/DetectedHost.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>

#include "core/base/TextPieces.h"

namespace qm {

namespace {

// The length in bytes of the leading run of Unicode number characters (any of Nd, Nl, No).
std::size_t leadingNumberRun(std::string_view text) {
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        std::int32_t next = offset;
        UChar32 scalar = 0;
        U8_NEXT(text.data(), next, length, scalar);
        const std::int8_t category = scalar < 0 ? std::int8_t{U_UNASSIGNED} : u_charType(scalar);
        if (category != U_DECIMAL_DIGIT_NUMBER && category != U_LETTER_NUMBER && category != U_OTHER_NUMBER) break;
        offset = next;
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace

std::optional<std::int64_t> DetectedHost::majorVersion() const {
    if (!isEstablished || !version) return std::nullopt;
    const auto pieces = nonEmptyPieces(*version, '.');
    if (pieces.empty()) return std::nullopt;
    const std::string_view run = pieces.front().substr(0, leadingNumberRun(pieces.front()));
    if (run.empty()) return std::nullopt;
    // Only ASCII digits read as a decimal: any other number character makes the whole run fail.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
    if (error != std::errc{} || end != run.data() + run.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace qm
