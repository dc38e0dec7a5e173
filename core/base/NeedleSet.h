#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The needles of a name rule or a fixed word list, indexed once so that a name is searched for
// all of them in one pass. Needles are kept sorted ascending, each once. Copies share the index.
class NeedleSet {
public:
    NeedleSet();
    explicit NeedleSet(std::vector<std::string> needles);
    template <class Words>
    static NeedleSet of(const Words& words) {
        return NeedleSet(std::vector<std::string>(std::begin(words), std::end(words)));
    }

    const std::vector<std::string>& needles() const;

    // Whether any needle occurs in the text as a plain substring (an empty needle always does).
    bool anyOccursIn(std::string_view text) const;
    // False only when no needle occurs in the text, told by its runs of three bytes alone where
    // every needle has three bytes or more (where one has fewer, it is anyOccursIn): a screen
    // cheaper than the search when most texts hold none.
    bool anyMayOccurIn(std::string_view text) const;
    // Whether any non-empty needle occurs in the text as a word of its own (see standsAsWord).
    bool anyOccursAsWordIn(std::string_view text) const;
    // A needle beginning with "." matches only a text equal to it; any other needle matches when
    // it occurs in the text.
    bool anyMatchesName(std::string_view text) const;
    // Which needles, by their position in needles(), occur in the text when its ASCII capital
    // letters are read as small ones: for lower-case needles, a search that ignores ASCII case.
    // Bit k stands for needle k; needles past the 64th are not reported.
    std::uint64_t occurringFoldingASCII(std::string_view text) const;
    // The same for a text whose first `split` bytes (at most its size) are known to hold the
    // needles `foundBefore` (what the call above gives for them): only the rest and the needles
    // that cross the split are searched, so a walk reads a folder's path once for all its entries.
    std::uint64_t occurringFoldingASCII(std::string_view text, std::size_t split, std::uint64_t foundBefore) const;
    // Appends the position in needles() of every needle that occurs in the text as a plain
    // substring (the empty needle always does), in no particular order, a needle once for each
    // place it occurs.
    void appendOccurring(std::string_view text, std::vector<std::uint32_t>& positions) const;
    // Whether the text equals one of the needles that begin with ".".
    bool equalsDottedNeedle(std::string_view text) const;

    bool operator==(const NeedleSet& other) const;

private:
    struct Index;
    std::shared_ptr<const Index> index_;
};

// The needle set of one constant word list, built once on first use and shared.
template <const auto& words>
const NeedleSet& fixedNeedleSet() {
    static const NeedleSet set = NeedleSet::of(words);
    return set;
}

}  // namespace qm
