// The review table's view of the results: groups by source, the class tab and the search, the
// order of the rows, the byte totals of a group and the focused candidate.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <QString>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/NameSortKeys.h"
#include "app/model/RowOrder.h"
#include "core/model/ScanScope.h"

namespace qm {

namespace {

// A protected candidate leaves the tab of its own class: one that is recreatable and protected
// passes under all and protected_, but not under recreatable.
bool passesClassFilter(const Candidate& candidate, ClassFilter filter) {
    switch (filter) {
        case ClassFilter::all:
            return true;
        case ClassFilter::recreatable:
            return candidate.itemClass == ItemClass::recreatable && !candidate.isProtected();
        case ClassFilter::reviewFirst:
            return candidate.itemClass == ItemClass::reviewFirst && !candidate.isProtected();
        case ClassFilter::personal:
            return candidate.itemClass == ItemClass::personalData && !candidate.isProtected();
        case ClassFilter::protected_:
            return candidate.isProtected();
    }
    return false;
}

// Tab is named separately because Unicode classes it as a control character, not a space
// separator; line feeds are control characters too, so they don't count as blank here.
bool isSearchBlank(QChar character) { return character == u'\t' || character.category() == QChar::Separator_Space; }

// The search text without the blanks and tabs at its ends; line breaks stay.
QString trimmedSearch(const std::string& search) {
    const QString text = QString::fromStdString(search);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSearchBlank(text[begin])) ++begin;
    while (end > begin && isSearchBlank(text[end - 1])) --end;
    // Text made up of blanks alone ends with begin equal to end and gives an empty string, which
    // matchesSearch lets through for every candidate.
    return text.mid(begin, end - begin);
}

bool containsFolded(const std::string& haystack, const QString& needle) {
    return QString::fromStdString(haystack).contains(needle, Qt::CaseInsensitive);
}

// Name and owner are tried in the localizer's text and in English, so an English term still finds
// a row displayed in another language. One matching field is enough, and a candidate without an
// owner can match by name or location alone.
bool matchesSearch(const Candidate& candidate, const QString& needle, const Localizer& localizer) {
    if (needle.isEmpty()) return true;
    if (containsFolded(localizer.text(candidate.name), needle) || containsFolded(candidate.name.english, needle) ||
        containsFolded(candidate.location, needle)) {
        return true;
    }
    return candidate.owner() && (containsFolded(localizer.text(*candidate.owner()), needle) ||
                                 containsFolded(candidate.owner()->english, needle));
}

bool isAdvancedReviewSource(const ProviderID& source) { return ScanScope::advancedReviewProviders().contains(source); }

bool isInformationRow(const Candidate& candidate) {
    return std::holds_alternative<CandidateKind::Information>(candidate.kind.value);
}

// The group's bytes over the kept items, a file hard-linked into several of them counted once.
ByteCount uniqueTotal(const std::vector<const Candidate*>& kept) {
    // Shared by the whole loop: a fresh set per item would count a file linked into two items
    // twice.
    std::unordered_set<SizeMeasurement::File> seen;
    ByteCount total = ByteCount::zero;
    for (const Candidate* candidate : kept) {
        const SizeMeasurement& size = candidate->size;
        total += SizeMeasurement::uniqueCount(size.allocated, size.logical, size.linkedFiles().get(), seen);
    }
    return total;
}

}  // namespace

std::vector<ReviewGroup> AppModel::groups(bool sortedBySize) const {
    return sortedBySize ? groups(RowOrder::Key::size, false) : groups(RowOrder::Key::name, true);
}

// Groups follow the order of providers_, and a source with no shown candidate gets none. The items
// point into results_.candidates and the stale marks into results_, so a group must not outlive a
// change to either.
std::vector<ReviewGroup> AppModel::groups(RowOrder::Key key, bool ascending) const {
    const auto shows = showsNow();
    std::unordered_map<ProviderID, std::vector<const Candidate*>> bySource;
    for (const auto& [id, candidate] : results_.candidates) {
        if (shows(candidate)) bySource[candidate.providerID].push_back(&candidate);
    }
    // Given all the results rather than the shown ones, so narrowing the filter or search does not
    // make a candidate count as absent.
    nameKeys_->forgetAbsent(results_.candidates);
    std::vector<ReviewGroup> groups;
    for (const ProviderInfo& source : providers_) {
        auto shown = bySource.find(source.id);
        if (shown == bySource.end()) continue;
        // Each source is sorted on its own: the review sources' priority order and the size order
        // of the others do not make one order together.
        std::vector<RowOrder::ItemKey> keys = RowOrder::sort(shown->second, key, ascending, *nameKeys_);
        // The items are moved only here, after the sort has finished with them.
        groups.push_back(ReviewGroup{"provider:" + source.id.rawValue, source.id, source.title,
                                     std::move(shown->second), std::move(keys), &results_.stale});
    }
    return groups;
}

// The search text is trimmed and copied once, when the predicate is made, while filter_ is read
// through this at each call. Make a new predicate after the search changes, and don't keep one
// longer than the model.
std::function<bool(const Candidate&)> AppModel::showsNow() const {
    return [this, needle = trimmedSearch(search_)](const Candidate& candidate) {
        return passesClassFilter(candidate, filter_) && matchesSearch(candidate, needle, *services_.localizer);
    };
}

std::vector<RowOrder::ItemKey> AppModel::sortKeys(const std::vector<const Candidate*>& candidates, RowOrder::Key key,
                                                  bool ascending) const {
    return RowOrder::keysOf(candidates, key, ascending, *nameKeys_);
}

// No value means this rule doesn't decide between the two. Selectable comes before unselectable,
// then the lower rank wins: priority value 1 against no priority compares 1 with 4, so the first
// goes ahead.
std::optional<bool> AppModel::priorityOrder(const Candidate& a, const Candidate& b) {
    if (!isAdvancedReviewSource(a.providerID) || !isAdvancedReviewSource(b.providerID)) return std::nullopt;
    if (a.isSelectable() != b.isSelectable()) return a.isSelectable();
    constexpr int unranked = 4;
    const int rankA = a.priority ? static_cast<int>(*a.priority) : unranked;
    const int rankB = b.priority ? static_cast<int>(*b.priority) : unranked;
    if (rankA == rankB) return std::nullopt;
    return rankA < rankB;
}

ByteCount AppModel::eligibleBytes(const ReviewGroup& group) {
    const bool reviewOnly = std::all_of(group.items.begin(), group.items.end(), [](const Candidate* candidate) {
        return isAdvancedReviewSource(candidate->providerID);
    });
    std::vector<const Candidate*> kept;
    for (const Candidate* candidate : group.items) {
        if (isInformationRow(*candidate)) continue;
        // Only a group made up wholly of advanced review sources drops unselectable and stale
        // items; elsewhere they stay in the total.
        if (reviewOnly && (!candidate->isSelectable() || group.isStale(candidate->id))) continue;
        kept.push_back(candidate);
    }
    return uniqueTotal(kept);
}

// Staleness is not looked at, so a stale but selectable item of a review group is in neither this
// total nor eligibleBytes.
ByteCount AppModel::unremovableBytes(const ReviewGroup& group) {
    std::vector<const Candidate*> kept;
    for (const Candidate* candidate : group.items) {
        if (!isInformationRow(*candidate) && !candidate->isSelectable()) kept.push_back(candidate);
    }
    return uniqueTotal(kept);
}

std::optional<Candidate> AppModel::focusedCandidate() const {
    constexpr std::string_view rowPrefix = "c:";
    if (!focused_ || !focused_->starts_with(rowPrefix)) return std::nullopt;
    // Looked up in all the results, so a focused row hidden by the filter or search is still
    // found. With focus "c:abc" the id sought is "abc".
    const auto found = results_.candidates.find(CandidateID{focused_->substr(rowPrefix.size())});
    if (found == results_.candidates.end()) return std::nullopt;
    return found->second;
}

}  // namespace qm
