#pragma once

#include <QLabel>

namespace qm {

// The one way a screen makes a label: plain text in a font and colour of the palette, so a
// file named "<b>x" reads as it is named and never as markup. One that wraps takes its full
// height and is never cut off; one selectable by mouse is still no stop for Tab.
enum class TextWrap { wraps, oneLine };
enum class Selectable { no, byMouse };
QLabel* screenText(const QFont& font, const QColor& colour, TextWrap wrap = TextWrap::wraps, const QString& text = {},
                   Selectable selectable = Selectable::no);

// Text for a place that shows a name or path on one line, a painted row or the inspector: a file
// name may hold line breaks, which would spill a second line over the row's other line or the
// next row, or make one path read as two; each shows as a space.
QString oneLine(QString text);

// A tooltip that shows the text as it is: Qt reads a tooltip that looks like markup as markup.
QString plainToolTip(const QString& text);

}  // namespace qm
