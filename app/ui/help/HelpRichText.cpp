/*
 * Turns a help text into the HTML of a label, resolving interface labels through the controller
 * when the widget is built. A later change of language needs a new widget.
 */
#include "app/ui/help/HelpRichText.h"

#include "app/help/HelpController.h"
#include "app/ui/kit/Theme.h"

namespace qm {

namespace {

QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString labelHtml(const HelpController& controller, const std::string& key) {
    return "<span style=\"font-weight:600\">" + escaped(controller.text(HelpText{HelpText::Label{key}})) + "</span>";
}

}  // namespace

HelpRichText::HelpRichText(const HelpController& controller, const HelpText& text, QWidget* parent) : QLabel(parent) {
    Theme::styleText(*this, Theme::bodyFont(), Theme::ink());
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(html(controller, text));
    // Screen readers get the unformatted text, without the tags that html() adds.
    setAccessibleName(QString::fromStdString(controller.text(text)));
}

QString HelpRichText::html(const HelpController& controller, const HelpText& text) {
    // Line breaks of a written piece stay line breaks in rich text.
    const auto verbatim = [](const std::string& piece) { return escaped(piece).replace('\n', "<br>"); };
    if (const auto* plain = std::get_if<HelpText::Verbatim>(&text.value)) return verbatim(plain->text);
    if (const auto* label = std::get_if<HelpText::Label>(&text.value)) return labelHtml(controller, label->key);
    QString html;
    // Pieces are joined without separators, so spaces around a label must come from the written
    // pieces.
    for (const auto& piece : std::get<HelpText::Runs>(text.value).pieces) {
        if (const auto* plain = std::get_if<HelpText::Verbatim>(&piece)) {
            html += verbatim(plain->text);
        } else {
            html += labelHtml(controller, std::get<HelpText::Label>(piece).key);
        }
    }
    return html;
}

}  // namespace qm
