#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A set of words for exact, case-sensitive look-ups by any string view. A word listed twice is
// held once, at the place of its first listing. A look-up hashes the word into a table of its
// own, after turning away most words whose length no word of the set has.
class WordSet {
public:
    WordSet() = default;
    template <class Words>
    explicit WordSet(const Words& words) {
        for (const auto& word : words) add(word);
    }

    // Adds the word after those held; false (and nothing changes) when it is held already.
    bool add(std::string_view word);

    bool contains(std::string_view word) const { return position(word).has_value(); }
    // The place of the word among the words held, in the order they were added; none when it is
    // not held.
    std::optional<std::size_t> position(std::string_view word) const;
    std::size_t size() const { return words_.size(); }

private:
    static std::uint64_t hashOf(std::string_view word);
    // The slot the word is in, or the empty slot where it would go.
    std::size_t slotOf(std::string_view word, std::uint64_t hash) const;
    void grow();

    std::vector<std::string> words_;
    std::vector<std::uint32_t> slots_;  // a power of two of them; 0 when empty, else place + 1
    std::uint64_t lengths_ = 0;         // bit n when a word has n bytes, bit 63 for 63 or more
};

// The set of one constant word list, built once on first use (safely from several threads) and
// shared for the life of the process.
template <const auto& words>
const WordSet& fixedWordSet() {
    static const WordSet set(words);
    return set;
}

}  // namespace qm
