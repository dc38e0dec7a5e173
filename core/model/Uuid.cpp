/*
 * Makes random identifiers and converts them to and from their 36-character text. The 16 bytes are
 * the only state; text() writes upper case, so lower-case text that is parsed and written back
 * comes out in upper case. Failure to get random bytes throws, while malformed text gives an empty
 * result.
 */
#include "core/model/Uuid.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <string_view>

#include "core/base/Hashing.h"

namespace qm {

namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool isDashPosition(std::size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

Uuid Uuid::random() {
    std::array<std::uint8_t, 16> bytes{};
    // RAND_bytes returns 1 only on success; without this check the zero-filled array could become
    // an identifier.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a new identifier");
    }
    // The upper half of byte 6 becomes version 4 and the top two bits of byte 8 the variant 10:
    // 0xFF turns into 0x4F and 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byteIndex = 0;
    // The length check leaves 32 digits beside the four dashes, so the pairs fill exactly 16 bytes
    // and index + 1 stays inside the text.
    for (std::size_t index = 0; index < text.size();) {
        if (isDashPosition(index)) {
            if (text[index] != '-') return std::nullopt;
            ++index;
            continue;
        }
        const int high = hexValue(text[index]);
        const int low = hexValue(text[index + 1]);
        if (high < 0 || low < 0 || isDashPosition(index + 1)) return std::nullopt;
        bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        index += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::text() const {
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < bytes_.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            text.push_back('-');
        }
        text.push_back(hexDigits[bytes_[index] >> 4]);
        text.push_back(hexDigits[bytes_[index] & 0x0f]);
    }
    return text;
}

}  // namespace qm

std::size_t std::hash<qm::Uuid>::operator()(const qm::Uuid& uuid) const {
    std::size_t seed = 0;
    for (const auto byte : uuid.bytes()) {
        qm::hashCombine(seed, byte);
    }
    return seed;
}
