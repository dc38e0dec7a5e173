#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/base/WordSet.h"

namespace qm {
namespace {

// Random words of a few letters, so that most look-ups share a length with some word held and
// many share a hash slot; the empty word and long ones too.
std::vector<std::string> randomWords(unsigned seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<std::string> words{"", std::string(70, 'x'), std::string(63, 'y'), std::string("a\0b", 3)};
    for (std::size_t k = 0; k < count; ++k) {
        std::string word;
        const std::size_t length = random() % 6;
        for (std::size_t i = 0; i < length; ++i) word += static_cast<char>("abcAB.\xc3\xa9"[random() % 8]);
        words.push_back(word);
    }
    return words;
}

// Every word is found at the place of its first listing, as in an ordered map of first places,
// whatever the set's size (it grows while words are added).
TEST(WordSet, FindsEachWordAtItsFirstPlaceAsAMapDoes) {
    for (const std::size_t count : {0u, 1u, 7u, 60u, 400u}) {
        const std::vector<std::string> listed = randomWords(static_cast<unsigned>(count) + 1, count);
        WordSet set;
        std::map<std::string, std::size_t> firstPlaces;
        for (const std::string& word : listed) {
            const bool added = firstPlaces.try_emplace(word, firstPlaces.size()).second;
            EXPECT_EQ(set.add(word), added) << word;
        }
        EXPECT_EQ(set.size(), firstPlaces.size());
        EXPECT_EQ(WordSet(listed).size(), firstPlaces.size());
        for (const std::string& word : randomWords(99, 2000)) {
            const auto found = firstPlaces.find(word);
            const std::optional<std::size_t> expected =
                found == firstPlaces.end() ? std::nullopt : std::optional<std::size_t>(found->second);
            ASSERT_EQ(set.position(word), expected) << count << " " << word;
            ASSERT_EQ(set.contains(word), expected.has_value()) << word;
        }
    }
    EXPECT_FALSE(WordSet().contains(""));
}

}  // namespace
}  // namespace qm
