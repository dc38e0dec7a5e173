#include "core/base/NeedleSet.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/base/UnicodeText.h"

namespace qm {

// Needles sorted by their bytes fall into runs by first byte; a small bitmap of the first two
// bytes of every needle (hashed to 12 bits) lets most positions of a name be passed over without
// comparing anything.
struct NeedleSet::Index {
    std::vector<std::string> needles;
    std::array<std::uint32_t, 257> firstByteRuns{};  // needles [runs[b], runs[b + 1]) begin with byte b
    std::bitset<4096> leadingPairs;
    std::bitset<256> singleBytes;
    bool holdsEmptyNeedle = false;
    // The first byte all needles share, when they share one: candidates are then found by memchr.
    std::optional<unsigned char> soleFirstByte;
    // Each byte of the first 64 needles but their last, as (needle, offset), by byte: an
    // occurrence that crosses a split holds the byte before the split at one of these places.
    struct Crossing {
        std::uint32_t needle;
        std::uint32_t offset;
    };
    std::vector<Crossing> crossings;
    std::array<std::uint32_t, 257> crossingRuns{};  // crossings [runs[b], runs[b + 1]) are of byte b
    // The first three bytes of every needle, hashed to 16 bits; none when a needle is shorter.
    std::vector<std::uint64_t> leadingTriples;

    static std::size_t pairKey(unsigned char first, unsigned char second) {
        return (std::size_t{first} & 0x3F) << 6 | (std::size_t{second} & 0x3F);
    }
    static std::size_t tripleKey(const char* bytes) {
        const std::uint32_t packed = std::uint32_t{static_cast<unsigned char>(bytes[0])} |
                                     std::uint32_t{static_cast<unsigned char>(bytes[1])} << 8 |
                                     std::uint32_t{static_cast<unsigned char>(bytes[2])} << 16;
        return (packed * 0x9E3779B1u) >> 16;
    }

    explicit Index(std::vector<std::string> words) : needles(std::move(words)) {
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
                leadingPairs.set(pairKey(first, static_cast<unsigned char>(needle[1])));
            }
        }
        // The empty needle sorts first and belongs to no run.
        firstByteRuns[0] = holdsEmptyNeedle ? 1 : 0;
        for (std::size_t byte = 0; byte < 256; ++byte) firstByteRuns[byte + 1] = firstByteRuns[byte] + counts[byte];
        const auto used = [](std::uint32_t count) { return count > 0; };
        if (std::count_if(counts.begin(), counts.end(), used) == 1) {
            soleFirstByte =
                static_cast<unsigned char>(std::find_if(counts.begin(), counts.end(), used) - counts.begin());
        }
        indexCrossings();
        indexTriples();
    }

    void indexTriples() {
        const auto short_ = [](const std::string& needle) { return needle.size() < 3; };
        if (std::any_of(needles.begin(), needles.end(), short_)) return;
        leadingTriples.assign(std::size_t{1} << 10, 0);
        for (const std::string& needle : needles) {
            const std::size_t key = tripleKey(needle.data());
            leadingTriples[key >> 6] |= std::uint64_t{1} << (key & 63);
        }
    }

    bool anyTripleLeads(std::string_view text) const {
        for (std::size_t position = 0; position + 3 <= text.size(); ++position) {
            const std::size_t key = tripleKey(text.data() + position);
            if ((leadingTriples[key >> 6] >> (key & 63) & 1) != 0) return true;
        }
        return false;
    }

    void indexCrossings() {
        const std::size_t reported = std::min<std::size_t>(needles.size(), 64);
        std::array<std::uint32_t, 256> counts{};
        for (std::size_t k = 0; k < reported; ++k) {
            for (std::size_t offset = 0; offset + 1 < needles[k].size(); ++offset) {
                ++counts[static_cast<unsigned char>(needles[k][offset])];
            }
        }
        for (std::size_t byte = 0; byte < 256; ++byte) crossingRuns[byte + 1] = crossingRuns[byte] + counts[byte];
        crossings.resize(crossingRuns[256]);
        std::array<std::uint32_t, 256> filled{};
        std::copy(crossingRuns.begin(), crossingRuns.end() - 1, filled.begin());
        for (std::size_t k = 0; k < reported; ++k) {
            for (std::size_t offset = 0; offset + 1 < needles[k].size(); ++offset) {
                crossings[filled[static_cast<unsigned char>(needles[k][offset])]++] =
                    Crossing{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(offset)};
            }
        }
    }

    // The next position from `position` on where a needle may begin: every position, or when all
    // needles begin with one byte that folding cannot produce, the next place that byte stands.
    template <bool foldASCII>
    std::size_t nextCandidate(std::string_view text, std::size_t position) const {
        if (!soleFirstByte || (foldASCII && *soleFirstByte >= 'a' && *soleFirstByte <= 'z')) return position;
        const void* found = std::memchr(text.data() + position, *soleFirstByte, text.size() - position);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    }

    // The text's byte at a position, its ASCII capital letters made small when folding.
    template <bool foldASCII>
    static unsigned char byteAt(std::string_view text, std::size_t position) {
        return static_cast<unsigned char>(foldASCII ? lowercasedASCII(text[position]) : text[position]);
    }

    // Calls `accept(position, needle)` for each needle found at each position until it agrees.
    template <bool foldASCII = false, class Accept>
    bool search(std::string_view text, bool skipDotted, Accept accept) const {
        const std::size_t size = text.size();
        for (std::size_t position = nextCandidate<foldASCII>(text, 0); position < size;
             position = nextCandidate<foldASCII>(text, position + 1)) {
            const unsigned char first = byteAt<foldASCII>(text, position);
            if (skipDotted && first == '.') continue;
            const bool hasSecond = position + 1 < size;
            if (!singleBytes[first] &&
                !(hasSecond && leadingPairs[pairKey(first, byteAt<foldASCII>(text, position + 1))])) {
                continue;
            }
            const std::size_t room = size - position;
            for (std::uint32_t k = firstByteRuns[first]; k < firstByteRuns[first + 1]; ++k) {
                const std::string& needle = needles[k];
                if (needle.size() > room) continue;
                // The first byte is known to match; needles are short, so a plain loop beats memcmp.
                std::size_t matched = 1;
                while (matched < needle.size() &&
                       static_cast<unsigned char>(needle[matched]) == byteAt<foldASCII>(text, position + matched)) {
                    ++matched;
                }
                if (matched == needle.size() && accept(position, needle)) return true;
            }
        }
        return false;
    }
};

NeedleSet::NeedleSet() : NeedleSet(std::vector<std::string>{}) {}

NeedleSet::NeedleSet(std::vector<std::string> needles) : index_(std::make_shared<const Index>(std::move(needles))) {}

const std::vector<std::string>& NeedleSet::needles() const { return index_->needles; }

bool NeedleSet::anyOccursIn(std::string_view text) const {
    if (index_->holdsEmptyNeedle) return true;
    return index_->search(text, false, [](std::size_t, const std::string&) { return true; });
}

bool NeedleSet::anyMayOccurIn(std::string_view text) const {
    if (index_->leadingTriples.empty()) return anyOccursIn(text);
    return index_->anyTripleLeads(text);
}

bool NeedleSet::anyOccursAsWordIn(std::string_view text) const {
    return index_->search(text, false, [text](std::size_t position, const std::string& needle) {
        return standsAsWord(text, position, needle.size());
    });
}

bool NeedleSet::anyMatchesName(std::string_view text) const {
    if (index_->holdsEmptyNeedle || equalsDottedNeedle(text)) return true;
    return index_->search(text, true, [](std::size_t, const std::string&) { return true; });
}

std::uint64_t NeedleSet::occurringFoldingASCII(std::string_view text) const {
    const auto& needles = index_->needles;
    std::uint64_t found = index_->holdsEmptyNeedle ? 1 : 0;
    index_->search<true>(text, false, [&](std::size_t, const std::string& needle) {
        const auto position = static_cast<std::size_t>(&needle - needles.data());
        if (position < 64) found |= std::uint64_t{1} << position;
        return false;
    });
    return found;
}

std::uint64_t NeedleSet::occurringFoldingASCII(std::string_view text, std::size_t split,
                                               std::uint64_t foundBefore) const {
    if (split == 0) return occurringFoldingASCII(text);
    // An occurrence ends by the split (known), starts after it (searched), or crosses it.
    std::uint64_t found = foundBefore | occurringFoldingASCII(text.substr(split));
    const Index& index = *index_;
    const auto before = static_cast<unsigned char>(lowercasedASCII(text[split - 1]));
    for (std::uint32_t k = index.crossingRuns[before]; k < index.crossingRuns[before + 1]; ++k) {
        const Index::Crossing crossing = index.crossings[k];
        const std::uint64_t bit = std::uint64_t{1} << crossing.needle;
        const std::string& needle = index.needles[crossing.needle];
        if ((found & bit) != 0 || crossing.offset >= split) continue;
        const std::size_t start = split - 1 - crossing.offset;
        if (needle.size() > text.size() - start) continue;
        // The first byte after the split lines up with the needle's next one, which turns most away.
        if (needle[crossing.offset + 1] != lowercasedASCII(text[split])) continue;
        std::size_t matched = 0;
        while (matched < needle.size() && needle[matched] == lowercasedASCII(text[start + matched])) ++matched;
        if (matched == needle.size()) found |= bit;
    }
    return found;
}

void NeedleSet::appendOccurring(std::string_view text, std::vector<std::uint32_t>& positions) const {
    const auto& needles = index_->needles;
    if (index_->holdsEmptyNeedle) positions.push_back(0);  // the empty needle sorts first
    index_->search(text, false, [&](std::size_t, const std::string& needle) {
        positions.push_back(static_cast<std::uint32_t>(&needle - needles.data()));
        return false;
    });
}

bool NeedleSet::equalsDottedNeedle(std::string_view text) const {
    const auto& runs = index_->firstByteRuns;
    const auto begin = index_->needles.begin() + runs['.'];
    const auto end = index_->needles.begin() + runs['.' + 1];
    return std::binary_search(begin, end, text, std::less<>());
}

bool NeedleSet::operator==(const NeedleSet& other) const { return needles() == other.needles(); }

}  // namespace qm
