#pragma once

#include <functional>

#include "app/ui/kit/Card.h"

class QLabel;

namespace qm {

class AppModel;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// The administrator helper: its registration status, what it is for, and Install, Open Login
// Items, Re-check, Test Connection and Uninstall, all offered in every state; then the result of
// the last test. Uninstall only asks the owner to confirm. A validation run, whose helper is
// never contacted, shows only the status and what the helper is for.
class HelperCard final : public Card {
    Q_OBJECT

public:
    HelperCard(AppModel& model, SettingsLinks& links, std::function<void()> askUninstall, QWidget* parent = nullptr);

    QLabel& statusLabel() const { return *status_; }
    QLabel& testResultLabel() const { return *testResult_; }
    ThemedButton& installButton() const { return *install_; }
    ThemedButton& loginItemsButton() const { return *loginItems_; }
    ThemedButton& recheckButton() const { return *recheck_; }
    ThemedButton& testButton() const { return *test_; }
    ThemedButton& uninstallButton() const { return *uninstall_; }

private:
    void refresh();

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* status_;
    QLabel* description_;
    ThemedButton* install_;
    ThemedButton* loginItems_;
    ThemedButton* recheck_;
    ThemedButton* test_;
    ThemedButton* uninstall_;
    QLabel* testResult_;
};

}  // namespace qm
