#include "core/model/JsonWriter.h"
#include "core/model/JsonUtf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/Utf8Text.h"

namespace qm::json {
namespace {

// nlohmann's escape of each ASCII character, empty for those written as they are; "/" is written
// "\\/" as Encoder::serialize does. Bytes from 0x80 on begin or continue a UTF-8 sequence.
constexpr std::array<std::string_view, 128> escapes = [] {
    std::array<std::string_view, 128> table{};
    constexpr std::array<std::string_view, 32> controls{
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    for (std::size_t code = 0; code < controls.size(); ++code) table[code] = controls[code];
    table['"'] = "\\\"";
    table['\\'] = "\\\\";
    table['/'] = "\\/";
    return table;
}();

// Whether a byte is written as it is: ASCII with no escape. Most text is runs of such bytes.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> table{};
    for (std::size_t code = 0; code < escapes.size(); ++code) table[code] = escapes[code].empty();
    return table;
}();

// Whether any of eight bytes is not plain (see plainBytes): set bits mark bytes from 0x80 on, and
// the borrow tricks find a byte below 0x20 or equal to '"', '\\' or '/' without telling which.
bool anyNotPlain(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const auto anyZero = [](std::uint64_t bytes) { return (bytes - ones) & ~bytes & highs; };
    const std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return ((word & highs) | control | anyZero(word ^ (ones * '"')) | anyZero(word ^ (ones * '\\')) |
            anyZero(word ^ (ones * '/'))) != 0;
}

}  // namespace

void Writer::string(std::string_view text) {
    raw('"');
    std::size_t plain = 0;  // start of the run of bytes written as they are
    std::size_t index = 0;
    const std::size_t size = text.size();
    while (index < size) {
        // Eight plain bytes at a time, then byte by byte from the first word that holds another.
        if (std::uint64_t word = 0; size - index >= sizeof word) {
            std::memcpy(&word, text.data() + index, sizeof word);
            if (!anyNotPlain(word)) {
                index += sizeof word;
                continue;
            }
        }
        const auto code = static_cast<unsigned char>(text[index]);
        if (plainBytes[code]) {
            ++index;
            continue;
        }
        if (code >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, index);
            if (length == 0) {
                // Serialising the text raises nlohmann's own error for it.
                encoder_.serialize(Value(std::string(text)));
                throw EncodingError("Unable to encode a value: invalid UTF-8 text.");
            }
            index += length;
            continue;
        }
        raw(text.substr(plain, index - plain));
        raw(escapes[code]);
        plain = ++index;
    }
    raw(text.substr(plain));
    raw('"');
}

void Writer::message(std::string_view english) {
    if (isUtf8(english)) return string(english);
    string(utf8Repaired(english));
}

void Writer::object(std::span<Member> members) {
    const auto byKey = [](const Member& a, const Member& b) { return a.key < b.key; };
    // Hand-written forms list their members sorted already.
    if (!std::is_sorted(members.begin(), members.end(), byKey)) std::sort(members.begin(), members.end(), byKey);
    raw('{');
    bool first = true;
    for (const Member& member : members) writeMember(member, first);
    endContainer(first, '}');
}

void Writer::objectInOrder(std::span<const Member> members, std::span<const std::size_t> order) {
    raw('{');
    bool first = true;
    for (const std::size_t position : order) writeMember(members[position], first);
    endContainer(first, '}');
}

void Writer::writeMember(const Member& member, bool& first) {
    if (!member.value) return;
    beginElement(first);
    string(member.key);
    raw(encoder_.pretty() ? std::string_view(": ") : std::string_view(":"));
    member.write(*this, member.value);
}

void Writer::newline() {
    // nlohmann's pretty form: two spaces a level.
    static constexpr std::string_view spaces = "                                                                ";
    raw('\n');
    for (std::size_t left = depth_ * 2; left > 0;) {
        const std::size_t piece = std::min(left, spaces.size());
        raw(spaces.substr(0, piece));
        left -= piece;
    }
}

void Writer::nested(std::string_view text) {
    if (!encoder_.pretty()) {
        raw(text);
        return;
    }
    // A line break of the text is always its own structure: strings hold theirs escaped.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        raw(text.substr(start, end - start));
        if (end == std::string_view::npos) return;
        newline();
        start = end + 1;
    }
}

}  // namespace qm::json
