#include "app/ui/shell/StartupFailureView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/Theme.h"

namespace qm {

StartupFailureView::StartupFailureView(Localizer& localizer, AppStartup::Failure failure, QWidget* parent)
    : QWidget(parent),
      localizer_(localizer),
      failure_(std::move(failure)),
      message_(new QLabel),
      summary_(new QLabel(QString::fromStdString(failure_.summary))) {
    setMinimumSize(480, 120);
    setAutoFillBackground(true);
    Theme::styleText(*message_, Theme::bodyFont(), Theme::ink());
    message_->setWordWrap(true);
    Theme::styleText(*summary_, Theme::captionFont(), Theme::inkSecondary());
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summary_->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(message_);
    column->addWidget(summary_);
    column->addStretch();
    retranslate();
    connect(&localizer_, &Localizer::choiceChanged, this, &StartupFailureView::retranslate);
}

void StartupFailureView::retranslate() {
    message_->setText(localizer_.qtext(failure_.message));
    summary_->setAccessibleName(summary_->text());
}

}  // namespace qm
