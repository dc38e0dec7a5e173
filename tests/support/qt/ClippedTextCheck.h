#pragma once

#include <string>
#include <vector>

class QWidget;

namespace qm::testing {

// The labels and buttons of a shown window whose text does not fit: wider than the frame (or,
// wrapping, taller than it), or cut by an ancestor that does not scroll. The window's dialogs
// that are shown are checked too, each within its own frame. One line each, naming the widget's
// class and text and the sizes; empty when every text fits.
std::vector<std::string> clippedTexts(QWidget& window);

}  // namespace qm::testing
