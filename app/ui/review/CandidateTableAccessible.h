#pragma once

namespace qm {

// What assistive technology reads of the candidate table: its header cells, then its shown rows
// (group rows and the items of open groups) cell by cell, numbered as Qt's tree views number
// them in their events. A row's checkbox is a check box that says whether it is ticked, and its
// toggle ticks it as Space does; Qt's own tree reads it as a plain cell whose toggle selects the
// row, and the desktop bridge drops a cell's checkable state. Only the current cell of the view
// with the focus reads as focused. Installed once for every candidate table.
void installCandidateTableAccessible();

}  // namespace qm
