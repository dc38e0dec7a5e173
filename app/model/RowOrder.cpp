#include "app/model/RowOrder.h"

#include <algorithm>
#include <numeric>

#include <QCollator>
#include <QCollatorSortKey>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"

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
    // Positions are sorted rather than candidates, so each candidate moves once; each name is
    // rendered and keyed once instead of at every comparison.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (key == Key::size) {
        std::stable_sort(order.begin(), order.end(), [&items, ascending](std::size_t lhs, std::size_t rhs) {
            return sizeOrder(items[lhs], items[rhs], ascending);
        });
    } else {
        const QCollator collator = fileNameCollator(localizer);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(items.size());
        for (const Candidate& item : items) keys.push_back(collator.sortKey(localizer.qtext(item.name)));
        std::stable_sort(order.begin(), order.end(), [&keys, ascending](std::size_t lhs, std::size_t rhs) {
            const int compared = keys[lhs].compare(keys[rhs]);
            return ascending ? compared < 0 : compared > 0;
        });
    }
    std::vector<Candidate> sorted;
    sorted.reserve(items.size());
    for (const std::size_t position : order) sorted.push_back(std::move(items[position]));
    return sorted;
}

}  // namespace qm
