/*
 * Stacks the texts of a failed start in a column, with the spare height below them. The view keeps
 * its own copy of the failure, because retranslate() reads it again at each change of language.
 * The technical summary is set once and stays untranslated.
 */
#include "app/ui/shell/StartupFailureView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"

namespace qm {

StartupFailureView::StartupFailureView(Localizer& localizer, AppStartup::Failure failure, QWidget* parent)
    : QWidget(parent),
      localizer_(localizer),
      failure_(std::move(failure)),
      message_(screenText(Theme::bodyFont(), Theme::ink())),
      advice_(screenText(Theme::bodyFont(), Theme::ink())),
      summary_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine,
                          QString::fromStdString(failure_.summary))) {
    setMinimumSize(480, 120);
    setAutoFillBackground(true);
    advice_->setVisible(failure_.advice.has_value());
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Selecting by keyboard needs focus, which this policy grants by Tab as well as by click.
    summary_->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(message_);
    column->addWidget(advice_);
    column->addWidget(summary_);
    column->addStretch();
    // Fills the message label, which was made without text.
    retranslate();
    connect(&localizer_, &Localizer::choiceChanged, this, &StartupFailureView::retranslate);
}

void StartupFailureView::retranslate() {
    message_->setText(localizer_.qtext(failure_.message));
    advice_->setText(failure_.advice ? localizer_.qtext(*failure_.advice) : QString());
    // Gives assistive tools the summary's own words as its name.
    summary_->setAccessibleName(summary_->text());
}

}  // namespace qm
