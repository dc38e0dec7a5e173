/*
 * Asks for consent to rebuild one volume's Spotlight index and sends the request to the model. The
 * sheet keeps its own copy of the volume, which both the texts and the request use. The tick box,
 * the pending state and the cleanup brake all feed follow(), which alone decides whether the
 * request button is enabled.
 */
#include "app/ui/settings/SpotlightRebuildSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/WrappingCheckBox.h"
#include "app/ui/settings/SpotlightVolumeCard.h"
#include "core/catalog/L.h"

namespace qm {

// The volume parameter is moved from, so everything after that reads volume_. The header declares
// volume_ ahead of understood_, whose text needs the name already in place.
SpotlightRebuildSheet::SpotlightRebuildSheet(AppModel& model, VolumeInfo volume, QWidget* parent)
    : QDialog(parent),
      model_(model),
      volume_(std::move(volume)),
      title_(screenText(Theme::sheetTitleFont(), Theme::ink())),
      message_(screenText(Theme::bodyFont(), Theme::ink())),
      understood_(new WrappingCheckBox(model.localizer().qtext(L::spotlight::confirmUnderstand(volume_.name)),
                                       Theme::bodyFont())),
      cancel_(new ThemedButton(ButtonStyle::secondary, {})),
      request_(new ThemedButton(ButtonStyle::primary, {})) {
    const Localizer& localizer = model.localizer();
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);
    setWindowTitle(localizer.qtext(L::spotlight::title()));
    title_->setText(localizer.qtext(L::spotlight::confirmTitle(volume_.name)));
    message_->setText(localizer.qtext(L::spotlight::confirmMessage(volume_.mountPoint)));
    auto* note = screenText(Theme::captionFont(), Theme::secondaryText());
    note->setText(localizer.qtext(L::spotlight::confirmAuthNote()));
    cancel_->setText(localizer.qtext(L::common::cancel()));
    request_->setText(localizer.qtext(L::spotlight::confirmRequest(volume_.name)));
    request_->setDestructive(true);
    // Neither button answers Return by itself: the request takes a deliberate press.
    for (ThemedButton* button : {cancel_, request_}) {
        // Qt turns autoDefault on for push buttons inside a dialog, so clearing the default flag
        // alone would still let Return press one of them.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(request_);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    for (QWidget* part : std::initializer_list<QWidget*>{title_, message_, understood_, note}) stack->addWidget(part);
    stack->addLayout(buttons);

    // Each input of follow() has its signal connected here; a further condition there needs its
    // own connection, or the button would keep an outdated state.
    connect(&understood_->box(), &QCheckBox::toggled, this, &SpotlightRebuildSheet::follow);
    connect(&model_, &AppModel::spotlightApprovalPendingChanged, this, &SpotlightRebuildSheet::follow);
    connect(&model_, &AppModel::cleanupBrakeChanged, this, &SpotlightRebuildSheet::follow);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(request_, &QPushButton::clicked, this, [this] {
        // Checked again: the button may be pressed in the same turn as the state that disables it.
        if (!request_->isEnabled()) return;
        // The request goes out before accept() closes the sheet, while volume_ is certain to
        // exist.
        model_.rebuildSpotlightIndex(volume_);
        accept();
    });
    // The box starts unticked, so this first call disables the request button.
    follow();
}

QCheckBox& SpotlightRebuildSheet::understoodBox() const { return understood_->box(); }

QLabel& SpotlightRebuildSheet::understoodLabel() const { return understood_->label(); }

void SpotlightRebuildSheet::follow() {
    // All three conditions must hold at once. With the box ticked and nothing pending, a brake
    // reason still disables the button; when the reason goes away, cleanupBrakeChanged brings it
    // back without a new tick.
    request_->setEnabled(understood_->box().isChecked() && !model_.spotlightApprovalPending() &&
                         !SpotlightVolumeCard::brakeReason(model_));
}

}  // namespace qm
