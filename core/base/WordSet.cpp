#include "core/base/WordSet.h"

#include <algorithm>

namespace qm {
namespace {

std::uint64_t lengthBit(std::size_t length) { return std::uint64_t{1} << std::min<std::size_t>(length, 63); }

}  // namespace

std::uint64_t WordSet::hashOf(std::string_view word) {
    // FNV-1a: the words looked up are mostly a few bytes long, where it beats the library's hash.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char byte : word) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3u;
    }
    return hash;
}

std::size_t WordSet::slotOf(std::string_view word, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    // The high bits of a multiplied hash spread short words better than FNV's low bits alone.
    std::size_t slot = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15u) >> 32) & mask;
    while (slots_[slot] != 0 && words_[slots_[slot] - 1] != word) slot = (slot + 1) & mask;
    return slot;
}

void WordSet::grow() {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(8, old.size() * 2), 0);
    for (const std::uint32_t held : old) {
        if (held != 0) slots_[slotOf(words_[held - 1], hashOf(words_[held - 1]))] = held;
    }
}

bool WordSet::add(std::string_view word) {
    if (contains(word)) return false;
    // At most half the slots are taken, so a probe soon meets an empty one.
    if ((words_.size() + 1) * 2 > slots_.size()) grow();
    words_.emplace_back(word);
    slots_[slotOf(word, hashOf(word))] = static_cast<std::uint32_t>(words_.size());
    lengths_ |= lengthBit(word.size());
    return true;
}

std::optional<std::size_t> WordSet::position(std::string_view word) const {
    if ((lengths_ & lengthBit(word.size())) == 0) return std::nullopt;
    const std::uint32_t held = slots_[slotOf(word, hashOf(word))];
    if (held == 0) return std::nullopt;
    return held - 1;
}

}  // namespace qm
