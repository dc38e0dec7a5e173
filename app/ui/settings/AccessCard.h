#pragma once

#include "app/model/LatestCheck.h"
#include "app/ui/kit/Card.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// Full Disk Access: the verdict over the protected locations that exist, one row per location
// with its state, Grant Full Disk Access and Re-check. The card is dashed unless access is
// granted. It never asks for access itself. The locations are opened on a worker; meanwhile the
// rows show the last reading and the status says it is being checked.
class AccessCard final : public Card {
    Q_OBJECT

public:
    AccessCard(AppModel& model, SettingsLinks& links, QWidget* parent = nullptr);

    SymbolTextLabel& titleLabel() const { return *title_; }
    QLabel& statusLabel() const { return *status_; }
    QWidget& rows() const { return *rows_; }
    ThemedButton& grantButton() const { return *grant_; }
    ThemedButton& recheckButton() const { return *recheck_; }

    // Reads the protected locations again (six folder opens, on a worker) into the model; only
    // the reading started last is taken.
    void recheck();

private:
    void refresh();
    void showStatus();

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* status_;
    QWidget* rows_;
    QVBoxLayout* rowStack_;
    ThemedButton* grant_;
    ThemedButton* recheck_;
    LatestCheck probe_;
};

}  // namespace qm
