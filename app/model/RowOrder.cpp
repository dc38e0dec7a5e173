/*
 * Orders review items by name or by size. The main path is sort: it takes one key per item, sorts
 * positions by comparing those keys through before, and rebuilds items and keys in step.
 * sortedItems puts candidates held by value through the same path, while sizeOrder and nameOrder
 * compare two candidates directly.
 */
#include "app/model/RowOrder.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include <QCollator>
#include <QCollatorSortKey>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/NameSortKeys.h"
#include "core/model/ScanScope.h"

namespace qm {
namespace {

QCollator fileNameCollator(const Localizer& localizer) {
    QCollator collator(localizer.locale());
    // Digit runs compare by value, so "file2" comes before "file10" in ascending order.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int compareNames(const Candidate& lhs, const Candidate& rhs, const QCollator& collator, const Localizer& localizer) {
    return collator.compare(localizer.qtext(lhs.name), localizer.qtext(rhs.name));
}

// What decides the descending size order before the size: for the hidden-folder review's items,
// removable first, then by priority (an item without one after all three).
std::tuple<int, int> reviewPriorityRank(const Candidate& candidate) {
    constexpr int unranked = 4;
    return {candidate.isSelectable() ? 0 : 1, candidate.priority ? static_cast<int>(*candidate.priority) : unranked};
}

}  // namespace

std::uint64_t RowOrder::sizeKey(const Candidate& candidate) {
    if (candidate.size.allocated) return candidate.size.allocated->bytes;
    if (candidate.size.logical) return candidate.size.logical->bytes;
    return 0;
}

bool RowOrder::sizeOrder(const Candidate& lhs, const Candidate& rhs, bool ascending) {
    if (ascending) return sizeKey(lhs) < sizeKey(rhs);
    // An empty answer means priority doesn't settle this pair, and the size decides below.
    if (const auto decided = AppModel::priorityOrder(lhs, rhs)) return *decided;
    return sizeKey(rhs) < sizeKey(lhs);
}

bool RowOrder::nameOrder(const Candidate& lhs, const Candidate& rhs, bool ascending, const Localizer& localizer) {
    const int order = compareNames(lhs, rhs, fileNameCollator(localizer), localizer);
    // Equal names give false in both directions, as a strict ordering must.
    return ascending ? order < 0 : order > 0;
}

std::vector<Candidate> RowOrder::sortedItems(std::vector<Candidate> items, Key key, bool ascending,
                                             const Localizer& localizer) {
    // These pointers lead into `items`, which must stay unchanged until the copies below are made.
    std::vector<const Candidate*> order;
    order.reserve(items.size());
    for (const Candidate& item : items) order.push_back(&item);
    NameSortKeys names(localizer);
    sort(order, key, ascending, names);
    std::vector<Candidate> sorted;
    sorted.reserve(items.size());
    for (const Candidate* item : order) sorted.push_back(*item);
    return sorted;
}

std::vector<RowOrder::ItemKey> RowOrder::sort(std::vector<const Candidate*>& items, Key key, bool ascending,
                                              NameSortKeys& names) {
    std::vector<ItemKey> keys = keysOf(items, key, ascending, names);
    // Positions are sorted instead of the items, so one result can reorder both `items` and
    // `keys`. With keys 5, 9, 7 in descending order, the positions become 1, 2, 0.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys, key, ascending](std::size_t lhs, std::size_t rhs) {
        return before(keys[lhs], keys[rhs], key, ascending);
    });
    std::vector<const Candidate*> orderedItems;
    std::vector<ItemKey> orderedKeys;
    orderedItems.reserve(items.size());
    orderedKeys.reserve(items.size());
    for (const std::size_t position : order) {
        orderedItems.push_back(items[position]);
        // Each position occurs once in `order`, so no key is read again after it has been moved
        // from.
        orderedKeys.push_back(std::move(keys[position]));
    }
    items = std::move(orderedItems);
    return orderedKeys;
}

std::vector<RowOrder::ItemKey> RowOrder::keysOf(const std::vector<const Candidate*>& items, Key key, bool ascending,
                                                NameSortKeys& names) {
    std::vector<ItemKey> keys;
    keys.reserve(items.size());
    if (key == Key::name) {
        // The names' keys are asked for together, so that many missing ones are made in parallel.
        for (const QCollatorSortKey* name : names.keysOf(items)) keys.push_back(ItemKey{{}, 0, *name});
        return keys;
    }
    for (const Candidate* item : items) {
        // Items that aren't ranked all get {0, 0}, so their ranks tie and size alone decides.
        // Ranks are left out when ascending because before compares them regardless of direction.
        const bool ranked = !ascending && ScanScope::advancedReviewProviders().contains(item->providerID);
        keys.push_back(
            ItemKey{ranked ? reviewPriorityRank(*item) : std::tuple<int, int>{}, sizeKey(*item), std::nullopt});
    }
    return keys;
}

// Both keys must come from keysOf with the same `key` and `ascending`. Under the name order `name`
// is dereferenced unchecked, and keys made for the size order leave it empty.
bool RowOrder::before(const ItemKey& lhs, const ItemKey& rhs, Key key, bool ascending) {
    if (key == Key::name) {
        const int compared = lhs.name->compare(*rhs.name);
        return ascending ? compared < 0 : compared > 0;
    }
    // The lower rank wins whatever the sizes: in descending order, rank {0, 2} with 10 bytes comes
    // before {1, 0} with 500 bytes.
    if (lhs.rank != rhs.rank) return lhs.rank < rhs.rank;
    return ascending ? lhs.size < rhs.size : rhs.size < lhs.size;
}

}  // namespace qm
