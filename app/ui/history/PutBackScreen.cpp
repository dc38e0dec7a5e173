#include "app/ui/history/PutBackScreen.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/history/CleanupCard.h"
#include "app/ui/history/PutBackRow.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/LayoutHold.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

// The trashed items by report, each cleanup dated by its first item's report, newest first.
// Items of one report keep their order even where others lie between them.
std::vector<CleanupCard::Cleanup> cleanups(const AppModel& model) {
    std::vector<CleanupCard::Cleanup> groups;
    for (const TrashedItem& item : model.trashedItems()) {
        auto group = std::find_if(groups.begin(), groups.end(), [&item](const CleanupCard::Cleanup& cleanup) {
            return cleanup.reportID == item.reportID;
        });
        if (group == groups.end()) group = groups.insert(groups.end(), {item.reportID, item.reportCreatedAt, {}, {}});
        group->items.push_back(item);
        if (PutBackScreen::stateOf(model, item).is<PutBackState::Ready>()) group->ready.push_back(item);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CleanupCard::Cleanup& a, const CleanupCard::Cleanup& b) { return a.date > b.date; });
    return groups;
}

LocalizedMessage summaryOf(const AppModel& model, std::int64_t ready, ByteCount size, std::size_t reports) {
    if (ready > 0) {
        return L::history::putBackSummaryReady(ready, size.decimalText(), static_cast<std::int64_t>(reports));
    }
    return model.trashedItems().empty() ? L::history::putBackSummaryNothing() : L::history::putBackSummaryNothingNow();
}

}  // namespace

PutBackScreen::PutBackScreen(AppModel& model, Workspace& workspace, QWidget* parent)
    : HistoryScreen(model, workspace, parent),
      summary_(screenText(Theme::bodyFont(), Theme::ink())),
      emptyCard_(new Card(false)),
      emptyText_(screenText(Theme::bodyFont(), Theme::secondaryText())),
      cleanups_(new QWidget),
      cleanupStack_(new QVBoxLayout(cleanups_)),
      howItWorks_(new Card(false)),
      howItWorksTitle_(new SymbolTextLabel("info.circle", Theme::bodySemiboldFont(), Theme::ink())) {
    setPartSpacing(12);
    header().setMaximumWidth(760);
    emptyCard_->content().addWidget(emptyText_);
    cleanupStack_->setContentsMargins(0, 0, 0, 0);
    cleanupStack_->setSpacing(12);
    howItWorks_->content().addWidget(howItWorksTitle_);
    for (int text = 0; text < 3; ++text) {
        howItWorksTexts_.push_back(screenText(Theme::bodyFont(), Theme::secondaryText()));
        howItWorks_->content().addWidget(howItWorksTexts_.back());
    }
    for (QWidget* part : std::initializer_list<QWidget*>{summary_, emptyCard_, cleanups_, howItWorks_}) addPart(part);

    for (auto signal : {&AppModel::trashedItemsChanged, &AppModel::reportsChanged}) refreshOn(signal);
    // An answer of a put back changes only states, of its own item and few others: only their
    // rows follow, and nothing is copied or built again for the others.
    connect(&model_, &AppModel::putBackItemsChanged, this, &PutBackScreen::followStates);
    refresh();
}

PutBackState PutBackScreen::stateOf(const AppModel& model, const TrashedItem& item) {
    return PutBackRow::stateOf(model, item.id());
}

void PutBackScreen::followStates() {
    const std::optional<std::vector<std::string>>& touched = model_.putBackChange().touched;
    const std::vector<CleanupCard*> shown = cards();
    // Following the focus looks at every control: only when the control that has it may go.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusMayGo = focus && cleanups_->isAncestorOf(focus) &&
                            (!touched || std::any_of(shown.begin(), shown.end(), [&](const CleanupCard* card) {
                                return card->followingTakesFocus(*touched, *focus);
                            }));
    if (focusMayGo) {
        focus_.remember(focusControls());
        // A control that goes with the focus would hand it to the next control on the page, and
        // the page would scroll there: the card keeps it meanwhile.
        for (CleanupCard* card : shown) {
            if (card->isAncestorOf(focus)) card->setFocus(Qt::OtherFocusReason);
        }
    }
    {
        const LayoutHold hold(layoutOwners());
        for (CleanupCard* card : shown) touched ? card->followItems(*touched) : card->followStates();
    }
    if (focusMayGo) focus_.restore(focusControls());
    showSummaryOfCards();
}

std::vector<QWidget*> PutBackScreen::layoutOwners() const {
    std::vector<QWidget*> owners{widget(), cleanups_};
    for (CleanupCard* card : cards()) {
        owners.push_back(card);
        owners.push_back(&card->rowList());
    }
    return owners;
}

// The cards hold the items as the model has them: their ready figures give the summary.
void PutBackScreen::showSummaryOfCards() {
    std::int64_t ready = 0;
    ByteCount size;
    std::size_t reports = 0;
    for (const CleanupCard* card : cards()) {
        if (card->readyCount() == 0) continue;
        ready += static_cast<std::int64_t>(card->readyCount());
        size.bytes += card->readySize().bytes;
        ++reports;
    }
    summary_->setText(model_.localizer().qtext(summaryOf(model_, ready, size, reports)));
}

void PutBackScreen::reload() { model_.reloadPutBack(); }

std::vector<CleanupCard*> PutBackScreen::cards() const { return rowsOf<CleanupCard>(*cleanupStack_); }

std::vector<RowFocus::Control> PutBackScreen::focusControls() const {
    std::vector<RowFocus::Control> controls;
    for (const CleanupCard* card : cards()) {
        const std::string cleanup = card->cleanup().reportID.text();
        controls.push_back({cleanup, "openReport", card->openReportButton()});
        controls.push_back({cleanup, "putBackAll", card->putBackAllButton()});
        for (const PutBackRow* row : card->rows()) controls.push_back({cleanup, row->item().id(), row->actionButton()});
    }
    return controls;
}

// Each card follows its cleanup in place, so an answer redraws the rows it changed and the page
// keeps its place; a card is built again only when its cleanup is no longer the same one.
void PutBackScreen::showCleanups() {
    // Only while the keyboard focus is on a card: following it looks at every control.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusOnCards = focus && cleanups_->isAncestorOf(focus);
    if (focusOnCards) focus_.remember(focusControls());
    std::vector<CleanupCard*> shown = cards();
    const std::string language = model_.localizer().localeName();
    if (language != cardsLanguage_) {
        clearRows(*cleanupStack_);
        shown.clear();
        cardsLanguage_ = language;
    }
    const auto state = [this](const TrashedItem& item) { return stateOf(model_, item); };
    std::vector<CleanupCard::Cleanup> fresh = cleanups(model_);
    for (std::size_t index = 0; index < fresh.size(); ++index) {
        if (index < shown.size() && shown[index]->follow(fresh[index])) continue;
        auto* card = new CleanupCard(model_, workspace_, std::move(fresh[index]), state, cleanups_);
        if (index < shown.size()) {
            delete cleanupStack_->replaceWidget(shown[index], card);
            shown[index]->hide();
            shown[index]->deleteLater();
        } else {
            cleanupStack_->addWidget(card);
        }
        // At once rather than from the event loop, so its controls can take the focus now.
        card->show();
    }
    for (std::size_t index = fresh.size(); index < shown.size(); ++index) {
        cleanupStack_->removeWidget(shown[index]);
        shown[index]->hide();
        shown[index]->deleteLater();
    }
    cleanups_->setVisible(cleanupStack_->count() > 0);
    if (focusOnCards) focus_.restore(focusControls());
}

void PutBackScreen::refresh() {
    const Localizer& localizer = model_.localizer();
    header().titleLabel().setText(localizer.qtext(L::history::putBackTitle()));
    header().subtitleLabel().setText(localizer.qtext(L::history::putBackSubtitle()));
    emptyText_->setText(localizer.qtext(L::history::putBackEmpty()));
    emptyCard_->setVisible(model_.trashedItems().empty());

    showCleanups();
    showSummaryOfCards();

    howItWorksTitle_->setText(localizer.qtext(L::history::putBackHowItWorksTitle()));
    const LocalizedMessage texts[] = {L::history::putBackHowItWorksOnlyOwnMoves(),
                                      L::history::putBackHowItWorksChecks(),
                                      L::history::putBackHowItWorksFinderDeveloperID()};
    for (std::size_t index = 0; index < howItWorksTexts_.size(); ++index) {
        howItWorksTexts_[index]->setText(localizer.qtext(texts[index]));
    }
}

}  // namespace qm
