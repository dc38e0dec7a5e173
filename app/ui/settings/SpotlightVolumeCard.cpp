/*
 * Builds a volume's card from a status that stays fixed for the card's life, and keeps the Rebuild
 * button and the brake notice in step with the model. The constructor fills and lays out the rows
 * once, then connects two model signals to follow(), which rereads the model. The card doesn't
 * request a rebuild itself: a click runs the callback it was given.
 */
#include "app/ui/settings/SpotlightVolumeCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/Divider.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

// Members are initialised in declaration order, so status_ already holds the status when name_
// reads its volume. The parameter is moved from by then: the body must read status_, not status.
SpotlightVolumeCard::SpotlightVolumeCard(AppModel& model, SpotlightVolumeStatus status, std::function<void()> rebuild,
                                         QWidget* parent)
    : Card(false, parent),
      model_(model),
      status_(std::move(status)),
      name_(new SymbolTextLabel(status_.volume.isInternal ? "internaldrive" : "externaldrive", Theme::cardTitleFont(),
                                Theme::ink())),
      indexing_(new KeyValueRow({}, {})),
      indexSize_(new KeyValueRow({}, {})),
      sizeNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      activity_(new KeyValueRow({}, {})),
      activityNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      rebuild_(new ThemedButton(ButtonStyle::secondary, {})),
      brakeNotice_(screenText(Theme::captionFont(), Theme::amber())),
      indexingOff_(screenText(Theme::captionFont(), Theme::secondaryText())),
      helperUnused_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    const Localizer& localizer = model.localizer();
    const QString volumeName = QString::fromStdString(status_.volume.name);
    name_->setText(volumeName);
    auto* mountPoint = new MiddleElidedLabel(QString::fromStdString(status_.volume.mountPoint),
                                             MiddleElidedLabel::monospaced(11), Theme::secondaryText());
    mountPoint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    indexing_->keyLabel().setText(localizer.qtext(L::spotlight::fieldIndexing()));
    indexing_->valueLabel().setText(localizer.qtext(status_.statusText));
    indexSize_->keyLabel().setText(localizer.qtext(L::spotlight::fieldIndexSize()));
    indexSize_->valueLabel().setText(status_.indexSize ? QString::fromStdString(status_.indexSize->decimalText())
                                                       : localizer.qtext(L::spotlight::valueIndexSizeUnavailable()));
    sizeNote_->setText(localizer.qtext(status_.indexSizeNote));
    activity_->keyLabel().setText(localizer.qtext(L::spotlight::fieldObservedActivity()));
    // The value is the fixed "unknown" text; what was observed is told by the note under the row.
    activity_->valueLabel().setText(localizer.qtext(L::settings::valueUnknown()));
    activityNote_->setText(localizer.qtext(status_.observedActivity));
    rebuild_->setText(localizer.qtext(L::spotlight::rebuildButton(status_.volume.name)));
    rebuild_->setDestructive(true);
    indexingOff_->setText(localizer.qtext(L::spotlight::indexingOff()));
    helperUnused_->setText(localizer.qtext(L::spotlight::rebuildUnavailableValidationMode()));

    QVBoxLayout& column = content();
    // The mount point takes the room the name leaves and loses its middle first.
    auto* header = new QHBoxLayout;
    header->addWidget(name_);
    header->addWidget(mountPoint, 1);
    column.addLayout(header);
    for (QWidget* part :
         std::initializer_list<QWidget*>{indexing_, indexSize_, sizeNote_, activity_, activityNote_, divider()}) {
        column.addWidget(part);
    }
    column.addLayout(leadingRow({rebuild_}));
    column.addWidget(brakeNotice_);
    column.addWidget(indexingOff_);
    // indexingEnabled may be unset, and an unset value doesn't equal false, so an unknown state
    // shows no notice. Testing it with ! would take unknown for off.
    indexingOff_->setVisible(status_.indexingEnabled == false);
    column.addWidget(helperUnused_);
    helperUnused_->setVisible(model_.helperDetached());

    // The callback is moved into the connection and can't be used after this line. With the card
    // as context, the connection ends when the card is destroyed.
    connect(rebuild_, &QPushButton::clicked, this, std::move(rebuild));
    connect(&model_, &AppModel::spotlightApprovalPendingChanged, this, &SpotlightVolumeCard::follow);
    connect(&model_, &AppModel::cleanupBrakeChanged, this, &SpotlightVolumeCard::follow);
    // The signals tell only of later changes, so the button and the notice get their first state
    // here.
    follow();
}

// Empty in two cases: no brake is set, or the brake gives no reason for Spotlight. It needs only a
// model, so it can be asked without a card.
std::optional<LocalizedMessage> SpotlightVolumeCard::brakeReason(const AppModel& model) {
    const std::optional<CleanupBrake> brake = model.cleanupBrake();
    return brake ? brake->reason(ProviderID::spotlight) : std::nullopt;
}

// Works out both widgets from the model's present state, so it may run any number of times and
// after either signal. With indexing unset, nothing pending, no brake and the helper attached, all
// four tests hold and the button is enabled; a brake reason alone disables it and shows the
// notice.
void SpotlightVolumeCard::follow() {
    const auto reason = brakeReason(model_);
    brakeNotice_->setVisible(reason.has_value());
    brakeNotice_->setText(reason ? model_.localizer().qtext(*reason) : QString());
    // An unknown indexing state counts as on.
    // A validation run never contacts the helper, which alone can rebuild: it is said before anything
    // is asked.
    rebuild_->setEnabled(status_.indexingEnabled != false && !model_.spotlightApprovalPending() && !reason &&
                         !model_.helperDetached());
}

}  // namespace qm
