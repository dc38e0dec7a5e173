#pragma once

#include <QLabel>

namespace qm {

// A plain-text label of the palette for the settings screens; one that wraps takes its full
// height and is never cut off.
enum class TextWrap { wraps, oneLine };
QLabel* screenText(const QFont& font, const QColor& colour, TextWrap wrap = TextWrap::wraps);

}  // namespace qm
