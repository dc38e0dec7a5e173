/*
 * Turns the raw name bytes of an entry into UTF-8 by trying the cheapest reading first. Pure ASCII
 * is copied, other bytes go through UTF-8 repair, and the code page table is used only when the
 * flag is clear and the repair changed something. The table is indexed by the byte minus 0x80, so
 * its order and its length of 128 must stay as they are.
 */
#include "core/archive/ZipEntryName.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "core/base/Utf8Text.h"

namespace qm::ArchiveInspector {

namespace {

constexpr std::uint16_t languageEncodingFlag = 0x0800;

// The characters of code page 437 from 0x80 to 0xff; the bytes below are ASCII.
constexpr std::array<char16_t, 128> codePage437High{
    u'\u00c7', u'\u00fc', u'\u00e9', u'\u00e2', u'\u00e4', u'\u00e0', u'\u00e5', u'\u00e7', u'\u00ea', u'\u00eb',
    u'\u00e8', u'\u00ef', u'\u00ee', u'\u00ec', u'\u00c4', u'\u00c5', u'\u00c9', u'\u00e6', u'\u00c6', u'\u00f4',
    u'\u00f6', u'\u00f2', u'\u00fb', u'\u00f9', u'\u00ff', u'\u00d6', u'\u00dc', u'\u00a2', u'\u00a3', u'\u00a5',
    u'\u20a7', u'\u0192', u'\u00e1', u'\u00ed', u'\u00f3', u'\u00fa', u'\u00f1', u'\u00d1', u'\u00aa', u'\u00ba',
    u'\u00bf', u'\u2310', u'\u00ac', u'\u00bd', u'\u00bc', u'\u00a1', u'\u00ab', u'\u00bb', u'\u2591', u'\u2592',
    u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556', u'\u2555', u'\u2563', u'\u2551', u'\u2557',
    u'\u255d', u'\u255c', u'\u255b', u'\u2510', u'\u2514', u'\u2534', u'\u252c', u'\u251c', u'\u2500', u'\u253c',
    u'\u255e', u'\u255f', u'\u255a', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256c', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256b', u'\u256a', u'\u2518',
    u'\u250c', u'\u2588', u'\u2584', u'\u258c', u'\u2590', u'\u2580', u'\u03b1', u'\u00df', u'\u0393', u'\u03c0',
    u'\u03a3', u'\u03c3', u'\u00b5', u'\u03c4', u'\u03a6', u'\u0398', u'\u03a9', u'\u03b4', u'\u221e', u'\u03c6',
    u'\u03b5', u'\u2229', u'\u2261', u'\u00b1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00f7', u'\u2248',
    u'\u00b0', u'\u2219', u'\u00b7', u'\u221a', u'\u207f', u'\u00b2', u'\u25a0', u'\u00a0',
};

// Cannot fail: each of the 256 byte values has a character, so wrongly chosen input gives odd
// text, not an error.
std::string fromCodePage437(std::span<const std::uint8_t> bytes) {
    icu::UnicodeString characters;
    for (const std::uint8_t byte : bytes) {
        // Byte 0x81 takes index 1, U+00FC, which becomes the two UTF-8 bytes C3 BC.
        characters.append(byte < 0x80 ? static_cast<char16_t>(byte) : codePage437High[byte - 0x80]);
    }
    std::string text;
    characters.toUTF8String(text);
    return text;
}

}  // namespace

std::string zipEntryName(std::span<const std::uint8_t> bytes, std::uint16_t flags) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Most names are ASCII, the same in every reading: taken without a repairing pass.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; })) {
        return std::string(raw);
    }
    std::string utf8 = utf8Repaired(raw);
    // Equality with the raw bytes means that nothing was repaired, so the name was well-formed.
    // Unflagged C3 BC therefore stays U+00FC instead of becoming U+251C U+255D, while an unflagged
    // lone 0x81 falls through to the table.
    if ((flags & languageEncodingFlag) != 0 || utf8 == raw) {
        return utf8;
    }
    return fromCodePage437(bytes);
}

}  // namespace qm::ArchiveInspector
