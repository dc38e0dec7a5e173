#pragma once

#include "app/kit/Card.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// Full Disk Access: the verdict over the protected locations that exist, one row per location
// with its state, Grant Full Disk Access and Re-check. The card is dashed unless access is
// granted. It never asks for access itself.
class AccessCard final : public Card {
    Q_OBJECT

public:
    AccessCard(AppModel& model, SettingsLinks& links, QWidget* parent = nullptr);

    SymbolTextLabel& titleLabel() const { return *title_; }
    QLabel& statusLabel() const { return *status_; }
    QWidget& rows() const { return *rows_; }
    ThemedButton& grantButton() const { return *grant_; }
    ThemedButton& recheckButton() const { return *recheck_; }

    // Reads the protected locations again into the model, on this thread: six folder opens.
    static void probeAccess(AppModel& model);

private:
    void refresh();

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* status_;
    QWidget* rows_;
    QVBoxLayout* rowStack_;
    ThemedButton* grant_;
    ThemedButton* recheck_;
};

}  // namespace qm
