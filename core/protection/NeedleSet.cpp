/*
 * Tests whether a text contains any of a fixed set of byte strings, in one pass from left to
 * right. Construction sorts the needles and builds an index that stays const from then on, so
 * queries change no state. Each query hands its own acceptance rule to one shared search, and
 * settles beforehand what that search leaves out. Bytes are compared exactly, with no case folding
 * here.
 */
#include "core/protection/NeedleSet.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>

#include "core/protection/UnicodeText.h"

namespace qm {

// Needles sorted by their bytes fall into runs by first byte; a bitmap of the first two bytes of
// every needle lets most positions of a name be passed over without comparing anything.
struct NeedleSet::Index {
    std::vector<std::string> needles;
    std::array<std::uint32_t, 257> firstByteRuns{};  // needles [runs[b], runs[b + 1]) begin with byte b
    std::bitset<65536> leadingPairs;
    std::bitset<256> singleBytes;
    bool holdsEmptyNeedle = false;

    explicit Index(std::vector<std::string> words) : needles(std::move(words)) {
        // Strings compare as unsigned bytes, the order in which the runs are numbered; unique also
        // needs equal needles side by side.
        std::sort(needles.begin(), needles.end());
        needles.erase(std::unique(needles.begin(), needles.end()), needles.end());
        std::array<std::uint32_t, 256> counts{};
        for (const auto& needle : needles) {
            if (needle.empty()) {
                holdsEmptyNeedle = true;
                continue;
            }
            const auto first = static_cast<unsigned char>(needle[0]);
            ++counts[first];
            if (needle.size() == 1) {
                singleBytes.set(first);
            } else {
                // "ab" sets bit 0x61 << 8 | 0x62 = 24930.
                leadingPairs.set(first << 8 | static_cast<unsigned char>(needle[1]));
            }
        }
        // The empty needle sorts first and belongs to no run.
        firstByteRuns[0] = holdsEmptyNeedle ? 1 : 0;
        // Running totals turn counts into bounds: "", "ab" and "b" give runs['a'] = 1, runs['b'] =
        // 2 and runs['c'] = 3.
        for (std::size_t byte = 0; byte < 256; ++byte) firstByteRuns[byte + 1] = firstByteRuns[byte] + counts[byte];
    }

    // False is certain, true only a maybe: "abc" also lets "abx" through to the comparison.
    bool mayStartAt(std::string_view text, std::size_t position) const {
        const auto first = static_cast<unsigned char>(text[position]);
        if (singleBytes.test(first)) return true;
        return position + 1 < text.size() && leadingPairs.test(first << 8 | static_cast<unsigned char>(text[position + 1]));
    }

    // Calls `accept(position, needle)` for each needle found at each position until it agrees.
    template <class Accept>
    bool search(std::string_view text, bool skipDotted, Accept accept) const {
        for (std::size_t position = 0; position < text.size(); ++position) {
            const auto first = static_cast<unsigned char>(text[position]);
            if ((skipDotted && first == '.') || !mayStartAt(text, position)) continue;
            const std::size_t room = text.size() - position;
            for (std::uint32_t k = firstByteRuns[first]; k < firstByteRuns[first + 1]; ++k) {
                const std::string& needle = needles[k];
                // The size check keeps memcmp inside the text. A needle that `accept` refuses does
                // not end the search.
                if (needle.size() <= room && std::memcmp(text.data() + position, needle.data(), needle.size()) == 0 &&
                    accept(position, needle)) {
                    return true;
                }
            }
        }
        return false;
    }
};

NeedleSet::NeedleSet() : NeedleSet(std::vector<std::string>{}) {}

NeedleSet::NeedleSet(std::vector<std::string> needles) : index_(std::make_shared<const Index>(std::move(needles))) {}

const std::vector<std::string>& NeedleSet::needles() const { return index_->needles; }

bool NeedleSet::anyOccursIn(std::string_view text) const {
    // No run holds the empty needle, so the search would miss it.
    if (index_->holdsEmptyNeedle) return true;
    return index_->search(text, false, [](std::size_t, const std::string&) { return true; });
}

bool NeedleSet::anyOccursAsWordIn(std::string_view text) const {
    return index_->search(text, false, [text](std::size_t position, const std::string& needle) {
        return standsAsWord(text, position, needle.size());
    });
}

// A needle starting with "." must equal the whole text, while others may occur anywhere: ".ssh"
// does not match "my.ssh", but "wallet" matches "mywallet2".
bool NeedleSet::anyMatchesName(std::string_view text) const {
    if (index_->holdsEmptyNeedle || equalsDottedNeedle(text)) return true;
    return index_->search(text, true, [](std::size_t, const std::string&) { return true; });
}

bool NeedleSet::equalsDottedNeedle(std::string_view text) const {
    const auto& runs = index_->firstByteRuns;
    const auto begin = index_->needles.begin() + runs['.'];
    const auto end = index_->needles.begin() + runs['.' + 1];
    // The run is a sorted slice, as binary search requires.
    return std::binary_search(begin, end, text, std::less<>());
}

// Sorted, duplicate-free lists make the order and repetition of the given words irrelevant.
bool NeedleSet::operator==(const NeedleSet& other) const { return needles() == other.needles(); }

}  // namespace qm
