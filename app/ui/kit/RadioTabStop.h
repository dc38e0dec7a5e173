#pragma once

class QButtonGroup;

namespace qm {

// Tab enters a group of exclusive radio buttons at its checked one and the arrows move within
// it. Qt moves that stop only as a button of the group takes the focus, so a screen that checks
// a button itself (a stored choice shown, a choice changed elsewhere) calls this after it: the
// checked button becomes the group's one Tab stop; with none checked, every button is one.
void placeTabStopAtChecked(QButtonGroup& group);

}  // namespace qm
