#pragma once

class QWidget;

namespace qm {

// What assistive technology is told a control is, where its Qt class says something else: a
// checkable button that is one of a set of exclusive choices, the row that holds such a set, or
// a checkable button that shows and hides a section (expanded while checked).
enum class AccessibleRole { radioButton, radioGroup, disclosure };

// Set before the widget is first shown or read by assistive technology.
void setAccessibleRole(QWidget& widget, AccessibleRole role);

}  // namespace qm
