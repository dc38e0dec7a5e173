#include "app/model/RowOrder.h"

#include <algorithm>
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

void sortItemsBySize(std::vector<const Candidate*>& items, bool ascending) {
    struct Keyed {
        std::tuple<int, int> rank;
        std::uint64_t size;
        const Candidate* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    // A group's items share their source: whether it is one of the review's is asked once a run.
    const ProviderID* source = nullptr;
    bool ranked = false;
    for (const Candidate* item : items) {
        if (!ascending && (!source || item->providerID != *source)) {
            source = &item->providerID;
            ranked = ScanScope::advancedReviewProviders().contains(*source);
        }
        keyed.push_back({ranked ? reviewPriorityRank(*item) : std::tuple<int, int>{}, RowOrder::sizeKey(*item), item});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& lhs, const Keyed& rhs) {
        if (lhs.rank != rhs.rank) return lhs.rank < rhs.rank;
        return ascending ? lhs.size < rhs.size : rhs.size < lhs.size;
    });
    std::transform(keyed.begin(), keyed.end(), items.begin(), [](const Keyed& entry) { return entry.item; });
}

void sortItemsByName(std::vector<const Candidate*>& items, bool ascending, NameSortKeys& names) {
    const std::vector<const QCollatorSortKey*> keys = names.keysOf(items);
    std::vector<std::pair<const QCollatorSortKey*, const Candidate*>> keyed;
    keyed.reserve(items.size());
    for (std::size_t position = 0; position < items.size(); ++position)
        keyed.emplace_back(keys[position], items[position]);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& lhs, const auto& rhs) {
        const int compared = lhs.first->compare(*rhs.first);
        return ascending ? compared < 0 : compared > 0;
    });
    std::transform(keyed.begin(), keyed.end(), items.begin(), [](const auto& entry) { return entry.second; });
}

}  // namespace

std::uint64_t RowOrder::sizeKey(const Candidate& candidate) {
    if (candidate.size.allocated) return candidate.size.allocated->bytes;
    if (candidate.size.logical) return candidate.size.logical->bytes;
    return 0;
}

bool RowOrder::sizeOrder(const Candidate& lhs, const Candidate& rhs, bool ascending) {
    if (ascending) return sizeKey(lhs) < sizeKey(rhs);
    if (const auto decided = AppModel::priorityOrder(lhs, rhs)) return *decided;
    return sizeKey(rhs) < sizeKey(lhs);
}

bool RowOrder::nameOrder(const Candidate& lhs, const Candidate& rhs, bool ascending, const Localizer& localizer) {
    const int order = compareNames(lhs, rhs, fileNameCollator(localizer), localizer);
    return ascending ? order < 0 : order > 0;
}

std::vector<Candidate> RowOrder::sortedItems(std::vector<Candidate> items, Key key, bool ascending,
                                             const Localizer& localizer) {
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

void RowOrder::sort(std::vector<const Candidate*>& items, Key key, bool ascending, NameSortKeys& names) {
    if (key == Key::size) {
        sortItemsBySize(items, ascending);
    } else {
        sortItemsByName(items, ascending, names);
    }
}

}  // namespace qm
