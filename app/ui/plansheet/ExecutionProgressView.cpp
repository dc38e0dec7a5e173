/*
 * Turns each progress report into a bar, a line for the item in hand, a list of outcomes and a
 * cancel button. setProgress copies what the texts need into fields, and refresh writes the
 * widgets from those fields, so a change of language can redraw them without a new report. The
 * results go straight to the outcome list. A click on the button only tells the model; the button
 * and the stopping note change when a later report has cancelRequested set.
 */
#include "app/ui/plansheet/ExecutionProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/OutcomeList.h"
#include "core/catalog/L.h"

namespace qm {

ExecutionProgressView::ExecutionProgressView(AppModel& model, const ExecutionProgress& progress, QWidget* parent)
    : QWidget(parent),
      model_(model),
      title_(screenText(Theme::sheetTitleFont(), Theme::ink())),
      bar_(new QProgressBar),
      currentLine_(screenText(Theme::bodyFont(), Theme::ink())),
      outcomes_(new OutcomeList(model.localizer())),
      stopping_(screenText(Theme::captionFont(), Theme::secondaryText(), TextWrap::oneLine)),
      cancel_(new ThemedButton(ButtonStyle::secondary, {})) {
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    QPalette tint = bar_->palette();
    tint.setColor(QPalette::Highlight, Theme::lightBlue());
    bar_->setPalette(tint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(title_);
    column->addWidget(bar_);
    column->addWidget(currentLine_);
    column->addWidget(outcomes_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stopping_);
    // The stretch holds the button at the right edge whether the stopping note is shown or hidden.
    bottom->addStretch();
    bottom->addWidget(cancel_);
    column->addLayout(bottom);
    column->addStretch();
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelRemaining(); });
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ExecutionProgressView::refresh);
    setProgress(progress);
}

void ExecutionProgressView::setProgress(const ExecutionProgress& progress) {
    // progress.plan has to point to a plan, as its item count is read here.
    itemCount_ = static_cast<int>(progress.plan->items.size());
    doneCount_ = static_cast<int>(progress.results.size());
    current_ = progress.current;
    cancelRequested_ = progress.cancelRequested;
    outcomes_->setResults(progress.results);
    refresh();
}

void ExecutionProgressView::refresh() {
    const Localizer& localizer = model_.localizer();
    title_->setText(localizer.qtext(L::plan::progressTitle()));
    // An empty plan shows an empty bar rather than a full one.
    bar_->setRange(0, std::max(itemCount_, 1));
    // With 2 of 5 items done the bar stands at 2 of 5, while the line below names item 3.
    bar_->setValue(doneCount_);
    if (const auto& item = current_) {
        // Lower-cased as a QString, before the conversion to std::string, so that letters outside
        // ASCII change too.
        const std::string method = localizer.qtext(item->method.title()).toLower().toStdString();
        // A line break in the item's name would split the line that names it.
        currentLine_->setText(oneLine(localizer.qtext(L::plan::progressCurrentItem(
            static_cast<std::int64_t>(doneCount_) + 1, static_cast<std::int64_t>(itemCount_), item->name, method))));
    } else {
        currentLine_->setText(localizer.qtext(L::plan::progressFinishing()));
    }
    stopping_->setVisible(cancelRequested_);
    stopping_->setText(localizer.qtext(L::plan::progressStopping()));
    cancel_->setText(localizer.qtext(L::plan::progressButtonCancelRemaining()));
    cancel_->setEnabled(!cancelRequested_);
}

}  // namespace qm
