#pragma once

#include <QWidget>

#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"

class QLabel;

namespace qm {

class AppModel;
class ElidedLabel;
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

    const TrashedItem& item() const { return item_; }
    SymbolLabel& kindSymbol() const { return *kind_; }
    ElidedLabel& nameLabel() const { return *name_; }
    // None for a state with nothing to explain (ready, back in place).
    QLabel* explanationLabel() const { return explanation_; }
    ElidedLabel& originLabel() const { return *origin_; }
    QLabel& sizeLabel() const { return *size_; }
    PutBackStatus& status() const { return *status_; }
    // Put Back or Show Folder; none when the state offers no action.
    ThemedButton* actionButton() const { return action_; }

private:
    void showFolder();

    AppModel& model_;
    Workspace& workspace_;
    TrashedItem item_;
    PutBackState state_;
    SymbolLabel* kind_;
    ElidedLabel* name_;
    QLabel* explanation_ = nullptr;
    ElidedLabel* origin_;
    QLabel* size_;
    PutBackStatus* status_;
    ThemedButton* action_ = nullptr;
};

}  // namespace qm
