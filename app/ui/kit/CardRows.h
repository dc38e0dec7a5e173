#pragma once

#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace qm {

// The two rows the settings cards are made of: a title at the leading edge with one item at the
// trailing edge, and controls side by side from the leading edge.
QHBoxLayout* titleRow(QWidget* title, QWidget* trailing);
QHBoxLayout* leadingRow(std::initializer_list<QWidget*> widgets);

}  // namespace qm
