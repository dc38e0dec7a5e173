#pragma once

#include <cstdint>
#include <vector>

#include "core/model/Candidate.h"

namespace qm {

class Localizer;
class NameSortKeys;

// The review table's order of one group's items under its sort state. Group rows never move:
// only the items inside a group are sorted, stably, so ties keep the order the model gave.
class RowOrder {
public:
    enum class Key { name, size };

    // The allocated bytes, else the logical ones, else 0.
    static std::uint64_t sizeKey(const Candidate& candidate);
    // Descending puts the hidden-folder review's removable, higher-priority items first; then,
    // and always when ascending, the size key decides.
    static bool sizeOrder(const Candidate& lhs, const Candidate& rhs, bool ascending);
    // The rendered names as a file viewer orders them: digit runs by value, in the locale.
    static bool nameOrder(const Candidate& lhs, const Candidate& rhs, bool ascending, const Localizer& localizer);
    static std::vector<Candidate> sortedItems(std::vector<Candidate> items, Key key, bool ascending,
                                              const Localizer& localizer);
    // The same order over the candidates of one source, in place. Each item's key is taken once
    // (names from `names`), so a sort of 100,000 items compares keys, not candidates.
    static void sort(std::vector<const Candidate*>& items, Key key, bool ascending, NameSortKeys& names);
};

}  // namespace qm
