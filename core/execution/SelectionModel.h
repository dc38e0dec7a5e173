#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "core/execution/GroupSelectionState.h"
#include "core/model/ByteCount.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"

namespace qm {

// The candidates the user has ticked for removal, by id. Every operation that adds an id applies
// one rule, Candidate::isSelectable; no operation that removes one applies any. It holds ids only,
// so an id outlives its candidate until the owner prunes it; the lists passed in are the
// candidates the caller shows, and nothing is looked up anywhere else. A plain value.
struct SelectionModel {
    std::set<CandidateID> selected{};

    // Removes a selected id whatever the candidate's state; adds an unselected one only when the
    // candidate is selectable. True when it added the id.
    bool toggle(const Candidate& candidate);
    // Off removes the id; on adds it when the candidate is selectable, else changes nothing.
    void setSelected(const Candidate& candidate, bool on);
    // setSelected for each candidate, in list order.
    void setGroup(const std::vector<Candidate>& candidates, bool on);
    // `unavailable` when no candidate of the list is selectable; otherwise how many of the
    // selectable ones are selected: none, some or all. Other ids do not count.
    GroupSelectionState groupState(const std::vector<Candidate>& candidates) const;
    // Adds every recommended, selectable candidate not yet selected; returns the ids it added, in
    // list order.
    std::vector<CandidateID> addRecommended(const std::vector<Candidate>& candidates);
    void clear() { selected.clear(); }
    // Keeps only the ids also in `ids`.
    void prune(const std::set<CandidateID>& ids);
    // Keeps an id only while the list holds a selectable candidate with it (the first of an id
    // counts).
    void pruneToCandidates(const std::vector<Candidate>& candidates);
    // What removing the selected candidates of the list would give back: a path inside another
    // selected path, or equal to an earlier one, is not counted again, nor is a hard-linked file
    // shared by several of them. Tool objects are always counted.
    ByteCount estimatedBytes(const std::vector<Candidate>& candidates) const;
    bool contains(const CandidateID& id) const { return selected.contains(id); }
    bool isEmpty() const { return selected.empty(); }

    bool operator==(const SelectionModel&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::SelectionModel> {
    std::size_t operator()(const qm::SelectionModel& selection) const;
};
