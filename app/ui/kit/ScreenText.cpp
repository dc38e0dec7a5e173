/*
 * Makes labels and adapts strings so that markup in a name shows as typed and a line break cannot
 * add a line where one is meant.
 */
#include "app/ui/kit/ScreenText.h"

#include <QTextDocument>

#include "app/ui/kit/Theme.h"

namespace qm {

// The label comes without a parent: the caller gives it one or deletes it.
QLabel* screenText(const QFont& font, const QColor& colour, TextWrap wrap, const QString& text, Selectable selectable) {
    auto* label = new QLabel(text);
    Theme::styleText(*label, font, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap == TextWrap::wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap == TextWrap::wraps) label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (selectable == Selectable::byMouse) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString oneLine(QString text) {
    for (QChar& character : text) {
        // Replaced one for one, so "\r\n" becomes two spaces.
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator) {
            character = u' ';
        }
    }
    return text;
}

QString plainToolTip(const QString& text) {
    // Empty text stays empty: the conversion would wrap it in a paragraph, which is no longer
    // empty.
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace qm
