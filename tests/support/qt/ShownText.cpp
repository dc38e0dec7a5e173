/*
 * Works out what a person reads in a text by following Qt's choice between plain and rich, then
 * compares that with the source text to find labels that differ.
 */
#include "support/qt/ShownText.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace qm::testing {

namespace {

QString shownAs(const QString& text, Qt::TextFormat format) {
    if (format == Qt::PlainText || format == Qt::MarkdownText) return text;
    // Qt's own guess decides here: "a < b" has no tag and stays as it is, while "<b>x</b>" goes
    // through the document and comes back as "x".
    if (format == Qt::AutoText && !Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

}  // namespace

QString shownText(const QLabel& label) { return shownAs(label.text(), label.textFormat()); }

QString shownToolTip(const QString& toolTip) { return shownAs(toolTip, Qt::AutoText); }

std::vector<std::string> textsReadAsMarkup(QWidget& widget) {
    std::vector<std::string> problems;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        const QString shown = shownText(*label);
        if (shown != label->text()) {
            problems.push_back(std::string(label->metaObject()->className()) + " \"" + label->text().toStdString() +
                               "\" reads \"" + shown.toStdString() + "\"");
        }
    }
    return problems;
}

}  // namespace qm::testing
