/*
 * Keeps the set of ticked candidate ids and answers questions about it against lists the caller
 * passes in. Adding goes through the selectable test, while removing works on the id alone. The
 * size estimate reads the set without changing it, and works in two passes so that the order of
 * the list does not decide which nested paths are counted.
 */
#include "core/execution/SelectionModel.h"

#include <unordered_map>
#include <unordered_set>

#include "core/base/Hashing.h"
#include "core/execution/PathContainment.h"
#include "core/fs/PathPolicy.h"

namespace qm {

bool SelectionModel::toggle(const Candidate& candidate) {
    // Erasing comes before the selectable test, so a candidate that became unselectable after it
    // was ticked can still be unticked.
    if (selected.erase(candidate.id) > 0) return false;
    if (!candidate.isSelectable()) return false;
    selected.insert(candidate.id);
    return true;
}

void SelectionModel::setSelected(const Candidate& candidate, bool on) {
    if (!on) {
        selected.erase(candidate.id);
    } else if (candidate.isSelectable()) {
        selected.insert(candidate.id);
    }
}

void SelectionModel::setGroup(const std::vector<Candidate>& candidates, bool on) {
    for (const auto& candidate : candidates) setSelected(candidate, on);
}

GroupSelectionState SelectionModel::groupState(const std::vector<Candidate>& candidates) const {
    std::size_t selectable = 0;
    std::size_t ticked = 0;
    for (const auto& candidate : candidates) {
        if (!candidate.isSelectable()) continue;
        ++selectable;
        if (contains(candidate.id)) ++ticked;
    }
    // Tested before the tick count, since an empty list also has zero ticks and would otherwise
    // read as `none`.
    if (selectable == 0) return GroupSelectionState::unavailable;
    if (ticked == 0) return GroupSelectionState::none;
    return ticked == selectable ? GroupSelectionState::all : GroupSelectionState::mixed;
}

std::vector<CandidateID> SelectionModel::addRecommended(const std::vector<Candidate>& candidates) {
    std::vector<CandidateID> added;
    for (const auto& candidate : candidates) {
        // The insert stands last in the condition: it runs only for candidates that pass both
        // tests, and its `second` is false for an id already present, which keeps that id out of
        // the result.
        if (candidate.isRecommended && candidate.isSelectable() && selected.insert(candidate.id).second) {
            added.push_back(candidate.id);
        }
    }
    return added;
}

void SelectionModel::prune(const std::set<CandidateID>& ids) {
    std::erase_if(selected, [&ids](const CandidateID& id) { return !ids.contains(id); });
}

void SelectionModel::pruneToCandidates(const std::vector<Candidate>& candidates) {
    std::unordered_map<CandidateID, const Candidate*> first;
    // try_emplace ignores a repeated id, so the first candidate decides. The pointers refer into
    // the caller's list and are used during this call only.
    for (const auto& candidate : candidates) first.try_emplace(candidate.id, &candidate);
    std::erase_if(selected, [&first](const CandidateID& id) {
        const auto found = first.find(id);
        return found == first.end() || !found->second->isSelectable();
    });
}

ByteCount SelectionModel::estimatedBytes(const std::vector<Candidate>& candidates) const {
    std::vector<const Candidate*> kept;
    PathContainment collected;
    // All selected paths are gathered before any is judged, because a folder may follow its own
    // content in the list. With /a/b listed before /a, both are collected here, then the second
    // pass skips /a/b and counts /a.
    for (const auto& candidate : candidates) {
        if (!contains(candidate.id)) continue;
        kept.push_back(&candidate);
        if (const auto path = candidate.kind.pathValue()) {
            if (auto normal = PathPolicy::normalized(*path)) collected.add(std::move(*normal));
        }
    }
    std::vector<SizeMeasurement> sizes;
    std::unordered_set<std::string> seen;
    for (const auto* candidate : kept) {
        const auto path = candidate->kind.pathValue();
        const auto normal = path ? PathPolicy::normalized(*path) : std::nullopt;
        // A candidate without a path, or whose path cannot be normalized, has no `normal` and is
        // therefore always counted.
        if (normal && (collected.firstHolder(*normal) || !seen.insert(*normal).second)) continue;
        sizes.push_back(candidate->size);
    }
    ByteCount total;
    for (const auto count : SizeMeasurement::uniqueBytes(sizes)) total += count;
    return total;
}

}  // namespace qm

std::size_t std::hash<qm::SelectionModel>::operator()(const qm::SelectionModel& selection) const {
    return qm::hashValue(selection.selected);
}
