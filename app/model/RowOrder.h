#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <QCollatorSortKey>

#include "core/model/Candidate.h"

namespace qm {

class Localizer;
class NameSortKeys;

// The review table's order of one group's items under its sort state. Group rows never move:
// only the items inside a group are sorted, stably, so ties keep the order the model gave.
class RowOrder {
public:
    enum class Key { name, size };

    // An item's place under one sort state, taken once so that items compare by their keys
    // alone: a large group is sorted, and a new item placed, without reading candidates.
    struct ItemKey {
        // Only for the hidden-folder review's items in the descending size order.
        std::tuple<int, int> rank;
        std::uint64_t size = 0;
        // Only under the name order.
        std::optional<QCollatorSortKey> name;
    };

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
    // (names from `names`), so a sort of 100,000 items compares keys, not candidates. Gives the
    // items' keys in their new order.
    static std::vector<ItemKey> sort(std::vector<const Candidate*>& items, Key key, bool ascending,
                                     NameSortKeys& names);
    // The items' keys, in their order.
    static std::vector<ItemKey> keysOf(const std::vector<const Candidate*>& items, Key key, bool ascending,
                                       NameSortKeys& names);
    // Whether an item with key `lhs` comes before one with `rhs` (keys of the same sort state).
    static bool before(const ItemKey& lhs, const ItemKey& rhs, Key key, bool ascending);
};

}  // namespace qm
