#include "app/ui/kit/ScreenText.h"

#include "app/ui/kit/Theme.h"

namespace qm {

QLabel* screenText(const QFont& font, const QColor& colour, TextWrap wrap) {
    auto* label = new QLabel;
    Theme::styleText(*label, font, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap == TextWrap::wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap == TextWrap::wraps) label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

}  // namespace qm
