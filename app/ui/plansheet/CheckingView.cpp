/*
 * Shows a busy bar above a centred title and message. A new count and a change of language both
 * end in retranslate, the one place that writes the two labels, so the count has to be stored
 * before it runs.
 */
#include "app/ui/plansheet/CheckingView.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

CheckingView::CheckingView(Localizer& localizer, std::int64_t count, QWidget* parent)
    : QWidget(parent),
      localizer_(localizer),
      count_(count),
      title_(screenText(Theme::headingFont(), Theme::ink())),
      message_(screenText(Theme::bodyFont(), Theme::secondaryText())) {
    auto* busy = new QProgressBar;
    // An empty range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a
    // share done.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(160, 6);
    QPalette tint = busy->palette();
    tint.setColor(QPalette::Highlight, Theme::lightBlue());
    busy->setPalette(tint);
    for (QLabel* label : {title_, message_}) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    // This stretch and the one at the end share the spare height, which keeps the group centred
    // vertically.
    column->addStretch();
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addStretch();
    connect(&localizer_, &Localizer::choiceChanged, this, &CheckingView::retranslate);
    retranslate();
}

void CheckingView::setCount(std::int64_t count) {
    count_ = count;
    retranslate();
}

void CheckingView::retranslate() {
    title_->setText(localizer_.qtext(L::plan::checkingTitle(count_)));
    message_->setText(localizer_.qtext(L::plan::checkingMessage()));
}

}  // namespace qm
