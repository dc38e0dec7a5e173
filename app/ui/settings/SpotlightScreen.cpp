/*
 * Shows the Spotlight state of the volumes, one card each, with a message line, a loading line and
 * fixed notes around them. Showing the page asks the model to refresh; the page is then redrawn by
 * the model's signals, each leading to one follow function. A card's rebuild button does not act
 * on the model directly but leads to confirmRebuild(), whose sheet makes the request.
 */
#include "app/ui/settings/SpotlightScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/BusyIndicator.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/settings/SpotlightRebuildSheet.h"
#include "app/ui/settings/SpotlightVolumeCard.h"
#include "core/catalog/L.h"
#include "core/privileged/SpotlightService.h"

namespace qm {

// The parts are added before retranslate() runs the follow functions, because these may call
// setVisible(true), and a widget without a parent would then open as its own window.
SpotlightScreen::SpotlightScreen(AppModel& model, QWidget* parent)
    : SettingsPage(parent),
      model_(model),
      message_(new SymbolTextLabel("info.circle", Theme::bodyFont(), Theme::ink())),
      loading_(new QWidget),
      loadingText_(screenText(Theme::captionFont(), Theme::secondaryText(), TextWrap::oneLine)),
      volumes_(new QWidget),
      volumeStack_(new QVBoxLayout(volumes_)),
      notes_(new Card(false)),
      notesTitle_(screenText(Theme::bodySemiboldFont(), Theme::ink())) {
    message_->setWraps(true);
    auto* loadingLine = new QHBoxLayout(loading_);
    loadingLine->setContentsMargins(0, 0, 0, 0);
    loadingLine->setSpacing(8);
    loadingLine->addWidget(busyIndicator(), 0, Qt::AlignVCenter);
    loadingLine->addWidget(loadingText_, 0, Qt::AlignVCenter);
    loadingLine->addStretch();
    volumeStack_->setContentsMargins(0, 0, 0, 0);
    volumeStack_->setSpacing(16);
    notes_->content().addWidget(notesTitle_);
    // One label is made per guidance line, still without text. retranslate() fills them by the
    // same index, so noteLines_ and guidance() must keep equal lengths.
    for (std::size_t line = 0; line < SpotlightService::guidance().size(); ++line) {
        noteLines_.push_back(screenText(Theme::captionFont(), Theme::secondaryText()));
        notes_->content().addWidget(noteLines_.back());
    }
    for (QWidget* part : std::initializer_list<QWidget*>{message_, loading_, volumes_, notes_}) addPart(part);

    connect(&model_, &AppModel::spotlightMessageChanged, this, &SpotlightScreen::followMessage);
    connect(&model_, &AppModel::spotlightLoadingChanged, this, &SpotlightScreen::followLoading);
    connect(&model_, &AppModel::spotlightChanged, this, &SpotlightScreen::followVolumes);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &SpotlightScreen::retranslate);
    retranslate();
}

void SpotlightScreen::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // Runs on each show, so volumes that changed while the page was hidden are looked up again.
    model_.refreshSpotlight();
}

// Read from the layout, so there is no second list to keep in step. Don't hold on to the pointers:
// followVolumes() clears the stack on the next change of volumes or language.
std::vector<SpotlightVolumeCard*> SpotlightScreen::cards() const { return rowsOf<SpotlightVolumeCard>(*volumeStack_); }

void SpotlightScreen::retranslate() {
    const Localizer& localizer = model_.localizer();
    header().titleLabel().setText(localizer.qtext(L::spotlight::title()));
    header().subtitleLabel().setText(localizer.qtext(L::spotlight::subtitle()));
    loadingText_->setText(localizer.qtext(L::spotlight::checkingVolumes()));
    notesTitle_->setText(localizer.qtext(L::spotlight::goodToKnowTitle()));
    const auto& guidance = SpotlightService::guidance();
    for (std::size_t line = 0; line < guidance.size(); ++line) {
        noteLines_[line]->setText(QStringLiteral("• ") + localizer.qtext(guidance[line]));
    }
    // These texts depend on the model's state as well as the language, so the follow functions
    // build them again. For the volumes this means new cards.
    followMessage();
    followLoading();
    followVolumes();
}

void SpotlightScreen::followMessage() {
    // The model holds a message still to be translated, not finished text, which is why a language
    // change can show it anew.
    const auto& message = model_.spotlightMessage();
    message_->setVisible(message.has_value());
    message_->setText(message ? model_.localizer().qtext(*message) : QString());
}

void SpotlightScreen::followLoading() { loading_->setVisible(model_.spotlightLoading()); }

void SpotlightScreen::followVolumes() {
    // The cards are replaced as a whole, not updated one by one; without clearing first, each
    // change would add a second set below the old one.
    clearRows(*volumeStack_);
    for (const SpotlightVolumeStatus& status : model_.spotlight()) {
        // The callback captures this copy by value. The status is only a reference into the
        // model's list, which may be different by the time the button is pressed.
        const VolumeInfo volume = status.volume;
        volumeStack_->addWidget(new SpotlightVolumeCard(model_, status, [this, volume] { confirmRebuild(volume); }));
    }
    // With no volumes the empty container is hidden, so the page's layout gives it no room.
    volumes_->setVisible(volumeStack_->count() > 0);
}

void SpotlightScreen::confirmRebuild(const VolumeInfo& volume) {
    // A second press is ignored while a sheet is on screen. A sheet that was closed but not yet
    // deleted is hidden, so it does not block a new one.
    if (confirming_ && confirming_->isVisible()) return;
    // A new question every time, so its box always starts unticked.
    confirming_ = new SpotlightRebuildSheet(model_, volume, this);
    // The sheet's parent is the page, not the card, so it stays open when followVolumes() replaces
    // the cards. Closing it deletes it, so answered sheets don't pile up under the page.
    confirming_->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once instead of waiting for the answer; the sheet sends the request
    // itself, so no result is read here.
    confirming_->open();
}

}  // namespace qm
