/*
 * Turns the raw bytes of tar headers and pax records into numbers, names and key-value pairs,
 * keeping no state between calls. Malformed input gives an empty optional, which the parser turns
 * into a problem. For names there are quick checks and a slower rewrite: the parser asks the
 * checks first and calls `normalizedEntryPath` only for a name that is not in normal form yet.
 */
#include "core/archive/TarArchiveFields.h"

#include <algorithm>
#include <limits>

#include "core/base/UnicodeText.h"
#include "core/base/Utf8Text.h"

namespace qm::TarArchive {

namespace {

bool isPadding(std::uint8_t byte) { return byte == ' ' || byte == 0; }

std::optional<std::uint64_t> parseBase256(std::span<const std::uint8_t> field) {
    // The high bit only marks the format; the other seven bits begin the value. A field of 0x80,
    // zeros, 0x01, 0x00 reads 256.
    std::uint64_t value = field[0] & 0x7f;
    for (std::size_t i = 1; i < field.size(); ++i) {
        // From 2^56 on, the multiplication by 256 would overflow 64 bits. A 12-byte field still
        // passes while its leading bytes are zero.
        if (value >= (std::uint64_t{1} << 56)) {
            return std::nullopt;
        }
        value = value * 256 + field[i];
    }
    return value;
}

std::optional<std::uint64_t> parseOctal(std::span<const std::uint8_t> field) {
    const std::uint8_t* byte = field.data();
    const std::uint8_t* const end = byte + field.size();
    while (byte != end && isPadding(*byte)) {
        ++byte;
    }
    std::uint64_t value = 0;
    for (; byte != end; ++byte) {
        // Bytes below '0' wrap to large values, so one comparison catches both sides: a space (32)
        // gives 240.
        const auto digit = static_cast<std::uint8_t>(*byte - '0');
        if (digit > 7) {
            break;
        }
        // 2^61 times 8 is 2^64, the first value that does not fit.
        if (value >= (std::uint64_t{1} << 61)) {
            return std::nullopt;
        }
        value = value * 8 + digit;
    }
    // Only padding may follow the digits.
    for (; byte != end; ++byte) {
        if (!isPadding(*byte)) {
            return std::nullopt;
        }
    }
    // A field of nothing but padding gives 0; "0000644" and a zero byte give 420.
    return value;
}

bool isNormalComponent(std::string_view piece) { return !piece.empty() && piece != "." && piece != ".."; }

// False at the name's first empty, "." or ".." component, or, when `asciiOnly`, when a byte is
// outside ASCII. Hops from slash to slash: a name has a few components, and far more bytes.
bool hasOnlyNormalComponents(std::string_view name, bool asciiOnly) {
    if (asciiOnly && !isASCII(name)) {
        return false;
    }
    while (true) {
        const std::size_t slash = name.find('/');
        // With no slash left, `substr` takes the whole rest. A trailing "/" leaves an empty last
        // piece, which fails here.
        if (!isNormalComponent(name.substr(0, slash))) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        name.remove_prefix(slash + 1);
    }
}

}  // namespace

std::optional<std::uint64_t> parseNumericField(std::span<const std::uint8_t> block, std::size_t offset,
                                               std::size_t width) {
    // Subtracts instead of adding offset and width, whose sum could wrap round. A zero width is
    // refused because `field[0]` is read below.
    if (width == 0 || offset > block.size() || width > block.size() - offset) {
        return std::nullopt;
    }
    const auto field = block.subspan(offset, width);
    return (field[0] & 0x80) != 0 ? parseBase256(field) : parseOctal(field);
}

std::optional<std::string> normalizedEntryPath(std::string_view name) {
    if (name.starts_with('/')) {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    // The last piece sets `start` to one past the size, which ends the loop. "a//./b/" splits into
    // "a", "", ".", "b" and "", and gives "a/b".
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view piece = name.substr(start, slash - start);
        start = slash + 1;
        if (piece.empty() || piece == ".") {
            continue;
        }
        if (piece == "..") {
            return std::nullopt;
        }
        if (!path.empty()) {
            path.push_back('/');
        }
        path.append(piece);
    }
    return path;
}

// The empty name is let through first, as its single empty component would fail the check.
bool isNormalEntryPath(std::string_view name) { return name.empty() || hasOnlyNormalComponents(name, false); }

bool isPlainNormalEntryPath(std::string_view name) { return name.empty() || hasOnlyNormalComponents(name, true); }

std::optional<std::vector<PaxRecord>> parsePaxRecords(std::span<const std::uint8_t> bytes) {
    std::vector<PaxRecord> records;
    std::size_t position = 0;
    while (position < bytes.size()) {
        const auto rest = bytes.subspan(position);
        if (rest[0] == 0) {
            if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; })) {
                return std::nullopt;
            }
            return records;
        }
        const auto space = std::find(rest.begin(), rest.end(), std::uint8_t{' '});
        if (space == rest.end()) {
            return std::nullopt;
        }
        const auto digits = static_cast<std::size_t>(space - rest.begin());
        if (digits == 0) {
            return std::nullopt;
        }
        std::uint64_t length = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const std::uint8_t byte = rest[i];
            if (byte < '0' || byte > '9') {
                return std::nullopt;
            }
            const std::uint64_t digit = byte - '0';
            // Tested before multiplying, so the length stays within the signed 64-bit range.
            if (length > (std::uint64_t(std::numeric_limits<std::int64_t>::max()) - digit) / 10) {
                return std::nullopt;
            }
            length = length * 10 + digit;
        }
        // The length must cover the digits, the space and at least one more byte, and stay inside
        // the data; the subtraction for `body` relies on this.
        if (length <= digits + 1 || length > rest.size()) {
            return std::nullopt;
        }
        const auto record = rest.first(static_cast<std::size_t>(length));
        if (record.back() != '\n') {
            return std::nullopt;
        }
        // Leaves out the digits, the space and the newline: "13 path=a/bc\n" has 2 digits, so the
        // body is the 9 bytes from offset 3.
        const auto body = record.subspan(digits + 1, record.size() - digits - 2);
        // The first "=" ends the key, so a value may hold more of them.
        const auto equals = std::find(body.begin(), body.end(), std::uint8_t{'='});
        if (equals == body.end()) {
            return std::nullopt;
        }
        const auto keyLength = static_cast<std::size_t>(equals - body.begin());
        records.emplace_back(utf8Repaired(body.first(keyLength)), utf8Repaired(body.subspan(keyLength + 1)));
        position += static_cast<std::size_t>(length);
    }
    return records;
}

std::optional<std::uint64_t> parseUnsignedDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char character : text) {
        if (character < '0' || character > '9') {
            return std::nullopt;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(character - '0');
        // Lets 18446744073709551615 through and stops at 18446744073709551616, before the value
        // can wrap.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace qm::TarArchive
