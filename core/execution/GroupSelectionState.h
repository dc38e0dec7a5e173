#pragma once

namespace qm {

// The three-way state of a group's checkbox, or no checkbox at all when nothing in the group may
// be selected.
enum class GroupSelectionState { none, mixed, all, unavailable };

}  // namespace qm
