/*
 * Stacks two plain-text labels in a column without margins, 4 px apart, so whoever lays out the
 * header decides the room around it.
 */
#include "app/ui/kit/ScreenHeader.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/kit/Theme.h"

namespace qm {

ScreenHeader::ScreenHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this)), subtitle_(new QLabel(subtitle, this)) {
    Theme::styleText(*title_, Theme::sheetTitleFont(), Theme::ink());
    Theme::styleText(*subtitle_, Theme::bodyFont(), Theme::secondaryText());
    for (auto* label : {title_, subtitle_}) {
        // Set explicitly, since a QLabel left to guess the format would render a text such as
        // "<b>x</b>" as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    subtitle_->setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(title_);
    stack->addWidget(subtitle_);
}

}  // namespace qm
