#include "app/model/RowOrder.h"

#include <algorithm>

#include <QCollator>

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
    if (key == Key::size) {
        std::stable_sort(items.begin(), items.end(), [ascending](const Candidate& lhs, const Candidate& rhs) {
            return sizeOrder(lhs, rhs, ascending);
        });
        return items;
    }
    const QCollator collator = fileNameCollator(localizer);
    std::stable_sort(items.begin(), items.end(), [&](const Candidate& lhs, const Candidate& rhs) {
        const int order = compareNames(lhs, rhs, collator, localizer);
        return ascending ? order < 0 : order > 0;
    });
    return items;
}

}  // namespace qm
