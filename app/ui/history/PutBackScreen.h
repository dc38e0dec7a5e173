#pragma once

#include <string>
#include <vector>

#include "app/ui/history/HistoryScreen.h"
#include "app/ui/kit/RowFocus.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class Card;
class CleanupCard;
class SymbolTextLabel;

// "Put Back": what earlier removal runs moved to the Trash, one card per cleanup, newest first,
// with a line on how much can be put back now and how putting back works. Reads the trashed
// items and their states again each time it is shown; the checks and the moves are the model's.
class PutBackScreen final : public HistoryScreen {
    Q_OBJECT

public:
    PutBackScreen(AppModel& model, Workspace& workspace, QWidget* parent = nullptr);

    QLabel& summaryLabel() const { return *summary_; }
    Card& emptyCard() const { return *emptyCard_; }
    Card& howItWorksCard() const { return *howItWorks_; }
    std::vector<CleanupCard*> cards() const;

    // The item's state: its entry in the model's states, or "cannot be checked" without one.
    static PutBackState stateOf(const AppModel& model, const TrashedItem& item);

private:
    void reload() override;
    void refresh() override;
    void showCleanups();
    // The model's states changed, not its items: the rows and the summary follow in place,
    // only the rows of the items the change concerned when the model names them.
    void followStates();
    void showSummaryOfCards();
    // The cards' buttons, by cleanup, as the focus follows them across a refresh.
    std::vector<RowFocus::Control> focusControls() const;
    // The widgets whose layouts a change of many rows holds: the page, the cards and their rows.
    std::vector<QWidget*> layoutOwners() const;

    QLabel* summary_;
    Card* emptyCard_;
    QLabel* emptyText_;
    QWidget* cleanups_;
    QVBoxLayout* cleanupStack_;
    Card* howItWorks_;
    SymbolTextLabel* howItWorksTitle_;
    std::vector<QLabel*> howItWorksTexts_;
    RowFocus focus_;
    // The language the cards were built in: another builds them again.
    std::string cardsLanguage_;
};

}  // namespace qm
