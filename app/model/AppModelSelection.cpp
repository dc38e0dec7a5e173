// Which candidates may be selected, and every change of the selection.
#include <algorithm>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

std::vector<Candidate> selectableOf(const std::vector<Candidate>& candidates, const AppModel& model) {
    std::vector<Candidate> selectable;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(selectable),
                 [&model](const Candidate& candidate) { return model.canSelect(candidate); });
    return selectable;
}

}  // namespace

bool AppModel::canSelect(const Candidate& candidate) const {
    if (pausedNotice()) return false;
    if (!results_.isSelectable(candidate)) return false;
    const std::optional<CleanupBrake> brake = cleanupBrake();
    return !(brake && brake->reason(candidate.providerID));
}

void AppModel::toggleSelection(const Candidate& candidate) {
    // Deselecting is always allowed; selecting only what may be selected now.
    if (!canSelect(candidate) && !selection_.contains(candidate.id)) return;
    SelectionModel selection = selection_;
    selection.toggle(candidate);
    setSelection(std::move(selection));
}

void AppModel::setGroupSelected(const ReviewGroup& group, bool on) {
    SelectionModel selection = selection_;
    selection.setGroup(on ? selectableOf(group.items, *this) : group.items, on);
    setSelection(std::move(selection));
}

std::optional<CheckboxMark> AppModel::groupMark(const ReviewGroup& group) const {
    std::vector<const Candidate*> items;
    items.reserve(group.items.size());
    for (const Candidate& candidate : group.items) items.push_back(&candidate);
    return groupMark(items);
}

std::optional<CheckboxMark> AppModel::groupMark(const std::vector<const Candidate*>& items) const {
    // Counted in place rather than through a copy of the selectable items: the review table asks
    // for every group on each change of the selection.
    std::size_t selectable = 0;
    std::size_t selected = 0;
    for (const Candidate* candidate : items) {
        if (!canSelect(*candidate)) continue;
        ++selectable;
        if (selection_.contains(candidate->id)) ++selected;
    }
    if (selectable == 0) return std::nullopt;
    if (selected == 0) return CheckboxMark::off;
    return selected == selectable ? CheckboxMark::on : CheckboxMark::mixed;
}

void AppModel::selectRecommended(const std::optional<std::vector<Candidate>>& candidates) {
    SelectionModel selection = selection_;
    selection.addRecommended(selectableOf(candidates ? *candidates : results_.current(), *this));
    setSelection(std::move(selection));
}

void AppModel::clearSelection() { setSelection(SelectionModel{}); }

std::optional<LocalizedMessage> AppModel::deleteRecommendedBlocker() const {
    if (scanState_ != ScanState::finished) return L::roomfind::deleteRecommendedBlockerNotFinished();
    if (flow_) return L::roomfind::deleteRecommendedBlockerPlanOpen();
    if (auto notice = pausedNotice()) return notice;
    if (!selection_.isEmpty()) return std::nullopt;
    for (const auto& [id, candidate] : results_.candidates) {
        if (candidate.isRecommended && canSelect(candidate)) return std::nullopt;
    }
    return L::roomfind::deleteRecommendedBlockerNothingToAdd();
}

void AppModel::pruneSelection() {
    // Only the selected ids are looked up: a scan's end must not copy every candidate it found.
    std::set<CandidateID> selectable;
    for (const CandidateID& id : selection_.selected) {
        const auto found = results_.candidates.find(id);
        if (found != results_.candidates.end() && canSelect(found->second)) selectable.insert(id);
    }
    SelectionModel selection = selection_;
    selection.prune(selectable);
    setSelection(std::move(selection));
    if (services_.plugins) services_.plugins->refreshSelectable();
}

}  // namespace qm
