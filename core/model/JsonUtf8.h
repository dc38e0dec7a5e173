#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm::json {

// The length of the well-formed UTF-8 sequence at `index`, or 0 when it is ill-formed: no
// overlong forms, no surrogates, nothing above U+10FFFF (what nlohmann's strict dump and its
// parser accept).
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t index) {
    const auto byte = [&](std::size_t offset) { return static_cast<std::uint8_t>(text[index + offset]); };
    const auto follows = [&](std::size_t offset, std::uint8_t low, std::uint8_t high) {
        return index + offset < text.size() && byte(offset) >= low && byte(offset) <= high;
    };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Whether the whole text is well-formed UTF-8, so the strict encoders take it.
inline bool isUtf8(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t length = utf8SequenceLength(text, index);
        if (length == 0) return false;
        index += length;
    }
    return true;
}

}  // namespace qm::json
