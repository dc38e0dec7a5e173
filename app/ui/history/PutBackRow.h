#pragma once

#include <optional>

#include <QWidget>

#include "app/ui/kit/FittedText.h"
#include "core/base/Timestamp.h"

#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"

class QLabel;

namespace qm {

class AppModel;
class MiddleElidedLabel;
class PutBackStatus;
class SymbolLabel;
class ThemedButton;
class Workspace;

// One item a cleanup moved to the Trash: what it is, its name, why it cannot go back (when it
// cannot), the folder it came from, its size, its status and at most one action: Put Back when
// it is ready, Show Folder when what stands in its way is in that folder. Shows the item, its
// state and the model's put-back fields as they are now, and follows them in place. On a narrow
// window its size, status and action go under its texts.
class PutBackRow final : public QWidget {
    Q_OBJECT

public:
    PutBackRow(AppModel& model, Workspace& workspace, const TrashedItem& item, const PutBackState& state,
               QWidget* parent = nullptr);

    // Everything of the model the row shows for its item: a row whose facts are unchanged is kept.
    struct Facts {
        PutBackState state;
        bool busy = false;
        std::optional<Timestamp> putBackAt;
        bool operator==(const Facts&) const = default;
    };
    static Facts factsOf(const AppModel& model, const std::string& itemID, const PutBackState& state);
    // The item's state: its entry in the model's states, or "cannot be checked" without one.
    static PutBackState stateOf(const AppModel& model, const std::string& itemID);
    // The item's key in the model's put-back fields, made once.
    const std::string& itemID() const { return itemID_; }
    const Facts& facts() const { return facts_; }
    // Shows the facts in place; nothing is touched when they are the ones shown.
    void follow(const Facts& facts);

    const TrashedItem& item() const { return item_; }
    SymbolLabel& kindSymbol() const { return *kind_; }
    MiddleElidedLabel& nameLabel() const { return *name_; }
    // None for a state with nothing to explain (ready, back in place).
    QLabel* explanationLabel() const { return explanation_->isHidden() ? nullptr : explanation_; }
    MiddleElidedLabel& originLabel() const { return *origin_; }
    QLabel& sizeLabel() const { return *size_; }
    PutBackStatus& status() const { return *status_; }
    // Put Back or Show Folder; none when the state offers no action.
    ThemedButton* actionButton() const;

private:
    // What the state shows: the inks, the explanation and which action there is.
    void showState();
    // What follows the put back: the status, whether Put Back can be pressed, the spoken name.
    void showProgress();
    void showFolder();
    // Its accessible name: every text it shows, in order.
    void speak();

    AppModel& model_;
    Workspace& workspace_;
    TrashedItem item_;
    std::string itemID_;
    Facts facts_;
    SymbolLabel* kind_;
    MiddleElidedLabel* name_;
    FittedText* explanation_;
    MiddleElidedLabel* origin_;
    QLabel* size_;
    PutBackStatus* status_;
    // At most one of them is shown.
    ThemedButton* putBack_;
    ThemedButton* showFolder_;
};

}  // namespace qm
