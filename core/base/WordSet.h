#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qm {

// A fixed set of words for exact, case-sensitive look-ups by any string view. A word listed
// twice is held once.
class WordSet {
public:
    WordSet() = default;
    template <class Words>
    explicit WordSet(const Words& words) {
        for (const auto& word : words) words_.emplace(word);
    }

    bool contains(std::string_view word) const { return words_.contains(word); }
    std::size_t size() const { return words_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> words_;
};

// The set of one constant word list, built once on first use (safely from several threads) and
// shared for the life of the process.
template <const auto& words>
const WordSet& fixedWordSet() {
    static const WordSet set(words);
    return set;
}

}  // namespace qm
