/*
 * Shows the support address on a card and reports what became of copying it or writing to it. The
 * buttons only call the controller; its outcome signal then brings the result back to the label,
 * so a card also shows an action started from another card. The address and button titles are
 * fixed constants, so the card needs no loaded guide.
 */
#include "app/ui/help/HelpContactBlock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/help/HelpAddresses.h"
#include "app/help/HelpController.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

HelpContactBlock::HelpContactBlock(HelpController& controller, QWidget* parent)
    : QFrame(parent),
      controller_(controller),
      address_(new QLabel(QString::fromUtf8(helpSupportAddress.data(), helpSupportAddress.size()))),
      copy_(new ThemedButton(ButtonStyle::secondary,
                             QString::fromUtf8(helpCopyAddressTitle.data(), helpCopyAddressTitle.size()))),
      email_(new ThemedButton(ButtonStyle::secondary,
                              QString::fromUtf8(helpEmailSupportTitle.data(), helpEmailSupportTitle.size()))),
      outcome_(new QLabel) {
    // The style sheet selects by this name, which keeps the border off the labels, themselves
    // QFrames.
    setObjectName("helpContact");
    setStyleSheet(QString("#helpContact { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(Theme::surface().name(), Theme::border().name()));

    auto* envelope = new SymbolLabel(16);
    envelope->setSymbol("envelope", Theme::inkSecondary());
    Theme::styleText(*address_, Theme::systemFont(14, QFont::DemiBold), Theme::ink());
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(6);
    addressRow->addWidget(envelope);
    addressRow->addWidget(address_);
    addressRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(copy_);
    buttons->addWidget(email_);
    buttons->addStretch();

    outcome_->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addLayout(addressRow);
    column->addLayout(buttons);
    column->addWidget(outcome_);

    connect(copy_, &QPushButton::clicked, this, [this] { controller_.copySupportAddress(); });
    connect(email_, &QPushButton::clicked, this, [this] { controller_.composeSupportMail(); });
    connect(&controller_, &HelpController::lastOutcomeChanged, this, &HelpContactBlock::showOutcome);
    // A card may be built after the outcome was set, as when the page is rebuilt, so it reads the
    // present value too. This comes after the layout has given the label its parent; showing a
    // label without one would open it as a window.
    showOutcome();
}

void HelpContactBlock::showOutcome() {
    const auto outcome = controller_.lastOutcome();
    // Shows the label again each time, since an earlier outcome may have hidden it.
    const auto show = [this](const char* text, const QColor& colour) {
        Theme::styleText(*outcome_, Theme::captionFont(), colour);
        outcome_->setText(text);
        outcome_->show();
    };
    // No outcome is mapped to privacyFailed because both hide the label here; the failed privacy
    // link has its own text beside the link. The switch has no default, so a compiler can warn
    // when a new outcome is not handled.
    switch (outcome.value_or(HelpActionOutcome::privacyFailed)) {
        case HelpActionOutcome::copied:
            return show("The address is copied.", Theme::success());
        case HelpActionOutcome::copyFailed:
            return show("The address couldn't be copied. Select it above and copy it yourself.", Theme::warning());
        // This reports only that the mail app was asked to open a message, which is why the text
        // says nothing has been sent.
        case HelpActionOutcome::composeRequested:
            return show(
                "Your mail app was asked for a new message to this address. Nothing is sent until you "
                "send it.",
                Theme::success());
        case HelpActionOutcome::composeFailed:
            return show("Your mail app didn't open. Copy the address and write from any mail app or webmail.",
                        Theme::warning());
        case HelpActionOutcome::privacyFailed:
            outcome_->hide();
            return;
    }
}

}  // namespace qm
