#pragma once

#include <optional>

#include <QWidget>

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
// it is ready, Show Folder when what stands in its way is in that folder. Built from the item,
// its state and the model's put-back fields as they are now; the card builds it again when they
// change.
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
    // Shows the facts in place when only whether the item is on its way changed (Put Back All
    // marks every row at once); false, and nothing changed, when the row must be built again.
    bool follow(const Facts& facts);

    const TrashedItem& item() const { return item_; }
    SymbolLabel& kindSymbol() const { return *kind_; }
    MiddleElidedLabel& nameLabel() const { return *name_; }
    // None for a state with nothing to explain (ready, back in place).
    QLabel* explanationLabel() const { return explanation_; }
    MiddleElidedLabel& originLabel() const { return *origin_; }
    QLabel& sizeLabel() const { return *size_; }
    PutBackStatus& status() const { return *status_; }
    // Put Back or Show Folder; none when the state offers no action.
    ThemedButton* actionButton() const { return action_; }

private:
    void showFolder();
    // Its accessible name: every text it shows, in order.
    void speak();

    AppModel& model_;
    Workspace& workspace_;
    TrashedItem item_;
    std::string itemID_;
    PutBackState state_;
    Facts facts_;
    SymbolLabel* kind_;
    MiddleElidedLabel* name_;
    QLabel* explanation_ = nullptr;
    MiddleElidedLabel* origin_;
    QLabel* size_;
    PutBackStatus* status_;
    ThemedButton* action_ = nullptr;
};

}  // namespace qm
