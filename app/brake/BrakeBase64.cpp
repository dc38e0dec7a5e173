/*
 * Turns bytes into padded Base64 and back, working on groups of 24 bits: three bytes on one side,
 * four characters on the other. Both directions share one alphabet, in which a character's
 * position is its six-bit value. Decoding accepts just the spelling that encoding would produce,
 * so a text that decodes encodes to itself again.
 */
#include "app/brake/BrakeBase64.h"

#include <array>
#include <cstdint>

namespace qm::BrakeBase64 {

namespace {

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char character) {
    const auto position = base64Alphabet.find(character);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t index = 0; index < bytes.size(); index += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - index);
        std::uint32_t group = 0;
        for (std::size_t part = 0; part < 3; ++part) {
            // Missing bytes of the last group count as zero. The cast keeps a byte above 127 from
            // being sign-extended over the rest of the group.
            group = (group << 8) | (part < count ? static_cast<unsigned char>(bytes[index + part]) : 0u);
        }
        for (std::size_t part = 0; part < 4; ++part) {
            // A group of count bytes needs count + 1 characters and the rest is padding: the
            // single byte 0x41 makes the group 0x410000 and the text "QQ==".
            text.push_back(part <= count ? base64Alphabet[(group >> (18 - 6 * part)) & 0x3f] : '=');
        }
    }
    return text;
}

// Empty text decodes to an empty string, not to none.
std::optional<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            const char character = text[index + part];
            // Padding counts only as the third or fourth character of the last group; anywhere
            // else '=' falls through and is refused as a character outside the alphabet.
            if (character == '=' && last && part >= 2) {
                ++padding;
                // Six zero bits stand in for the padding, so the group still fills 24 bits for the
                // checks and shifts below.
                group <<= 6;
                continue;
            }
            const int value = base64Value(character);
            // The second test refuses a character after padding, as in "QQ=A".
            if (value < 0 || padding > 0) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // The bits the padding leaves unused must be zero, so each text has one meaning.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) return std::nullopt;
        // Each padding character takes one byte away: "QQ==" gives back the single byte 0x41.
        for (std::size_t part = 0; part < 3 - padding; ++part) {
            bytes.push_back(static_cast<char>((group >> (16 - 8 * part)) & 0xff));
        }
    }
    return bytes;
}

}  // namespace qm::BrakeBase64
