// Which candidates may be selected, and every change of the selection.
#include <algorithm>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Copies of the candidates that may be selected now: only those reach the selection.
std::vector<Candidate> selectableOf(const std::vector<const Candidate*>& candidates, const AppModel& model) {
    const auto canSelect = model.canSelectNow();
    std::vector<Candidate> selectable;
    for (const Candidate* candidate : candidates) {
        if (canSelect(*candidate)) selectable.push_back(*candidate);
    }
    return selectable;
}

}  // namespace

bool AppModel::canSelect(const Candidate& candidate) const { return canSelectNow()(candidate); }

std::function<bool(const Candidate&)> AppModel::canSelectNow() const {
    if (pausedNotice()) return [](const Candidate&) { return false; };
    return [&results = results_, brake = cleanupBrake()](const Candidate& candidate) {
        return results.isSelectable(candidate) && !(brake && brake->reason(candidate.providerID));
    };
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
    if (on) {
        selection.setGroup(selectableOf(group.items, *this), true);
    } else {
        for (const Candidate* candidate : group.items) selection.setSelected(*candidate, false);
    }
    setSelection(std::move(selection));
}

std::optional<CheckboxMark> AppModel::groupMark(const ReviewGroup& group) const { return groupMark(group.items); }

std::optional<CheckboxMark> AppModel::groupMark(const std::vector<const Candidate*>& items) const {
    // Counted in place rather than through a copy of the selectable items: the review table asks
    // for every group on each change of the selection.
    const auto canSelect = canSelectNow();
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

void AppModel::selectRecommended(const std::optional<std::vector<const Candidate*>>& candidates) {
    std::vector<const Candidate*> fresh;
    if (!candidates) {
        for (const auto& [id, candidate] : results_.candidates) {
            if (!results_.stale.contains(id)) fresh.push_back(&candidate);
        }
    }
    SelectionModel selection = selection_;
    selection.addRecommended(selectableOf(candidates ? *candidates : fresh, *this));
    setSelection(std::move(selection));
}

void AppModel::clearSelection() { setSelection(SelectionModel{}); }

std::optional<LocalizedMessage> AppModel::deleteRecommendedBlocker() const {
    if (scanState_ != ScanState::finished) return L::roomfind::deleteRecommendedBlockerNotFinished();
    if (flow_) return L::roomfind::deleteRecommendedBlockerPlanOpen();
    if (auto notice = pausedNotice()) return notice;
    if (!selection_.isEmpty()) return std::nullopt;
    const auto canSelect = canSelectNow();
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
