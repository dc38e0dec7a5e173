#include "core/model/JsonWriter.h"

#include <algorithm>
#include <cstdint>

namespace qm::json {
namespace {

// The length of the well-formed UTF-8 sequence at `index`, or 0 when it is ill-formed: no
// overlong forms, no surrogates, nothing above U+10FFFF (what nlohmann's strict dump accepts).
std::size_t sequenceLength(std::string_view text, std::size_t index) {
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

// nlohmann's escape of one ASCII character, or empty when it is written as it is; "/" is written
// "\/" as Encoder::serialize does.
std::string_view escapeOf(char character) {
    static constexpr std::array<std::string_view, 32> controls{
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    const auto code = static_cast<unsigned char>(character);
    if (code < controls.size()) return controls[code];
    if (character == '"') return "\\\"";
    if (character == '\\') return "\\\\";
    if (character == '/') return "\\/";
    return {};
}

}  // namespace

void Writer::string(std::string_view text) {
    // Appended straight to the buffer, which is handed on once the whole string is in it.
    buffer_ += '"';
    std::size_t plain = 0;  // start of the run of bytes written as they are
    std::size_t index = 0;
    while (index < text.size()) {
        if (static_cast<unsigned char>(text[index]) >= 0x80) {
            const std::size_t length = sequenceLength(text, index);
            if (length == 0) {
                // Serialising the text raises nlohmann's own error for it.
                encoder_.serialize(Value(std::string(text)));
                throw EncodingError("Unable to encode a value: invalid UTF-8 text.");
            }
            index += length;
            continue;
        }
        if (const auto escape = escapeOf(text[index]); !escape.empty()) {
            buffer_.append(text.substr(plain, index - plain));
            buffer_.append(escape);
            plain = index + 1;
        }
        ++index;
    }
    buffer_.append(text.substr(plain));
    buffer_ += '"';
    if (buffer_.size() >= bufferSize) finish();
}

void Writer::object(std::span<Member> members) {
    const auto byKey = [](const Member& a, const Member& b) { return a.key < b.key; };
    // Hand-written forms list their members sorted already.
    if (!std::is_sorted(members.begin(), members.end(), byKey)) std::sort(members.begin(), members.end(), byKey);
    raw('{');
    bool first = true;
    for (const Member& member : members) {
        if (!member.value) continue;
        if (!first) raw(',');
        first = false;
        string(member.key);
        raw(':');
        member.write(*this, member.value);
    }
    raw('}');
}

}  // namespace qm::json
