#pragma once

#include <string>
#include <vector>

class QWidget;

namespace qm::testing {

// Checks a shown window the way a keyboard user and a screen reader meet it: Tab, from the first
// control, reaches every enabled focusable control in reading order (bands and columns that a
// gap separates, as on a page with a sidebar; within them lines from the top, each from the left;
// a group of exclusive radio buttons at its checked one) and comes back round to the first; every
// such control has an accessible name or text. Returns what is wrong, one line each; empty when
// nothing is. Moves the focus.
std::vector<std::string> keyboardAndAccessibilityProblems(QWidget& window);

}  // namespace qm::testing
