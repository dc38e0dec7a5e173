#pragma once

class QWidget;

namespace qm {

// A small bar that moves while work of unknown length runs: a row being put back, volumes being
// checked. No text; the label beside it says what runs.
QWidget* busyIndicator();

}  // namespace qm
