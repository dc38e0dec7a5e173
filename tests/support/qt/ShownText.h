#pragma once

#include <string>
#include <vector>

#include <QString>

class QLabel;
class QWidget;

namespace qm::testing {

// The text a person reads in a label or a tooltip: Qt draws a text that looks like markup as
// markup, so "<b>x" can read "x" in bold.
QString shownText(const QLabel& label);
QString shownToolTip(const QString& toolTip);

// The labels under the widget whose text reads otherwise than it is (drawn as markup), one line
// each with the label's text and what it reads; empty when every label shows its text as it is.
std::vector<std::string> textsReadAsMarkup(QWidget& widget);

}  // namespace qm::testing
