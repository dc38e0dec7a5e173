#pragma once

#include <QPointer>

#include "app/ui/kit/SettingsPage.h"

class QLabel;
class QMessageBox;

namespace qm {

class AccessCard;
class AppActivation;
class AppModel;
class Card;
class CoverageCard;
class HelperCard;
class HiddenFoldersCard;
class ScanScopeCard;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// "Scan scope & permissions": while the settings file cannot be read, a card that says so with
// its recovery; then access to protected locations, the administrator helper, hidden folders,
// the scan scope and the coverage of the last scan. It asks before starting over and before
// uninstalling the helper, shows the helper's approval request, and reads access and the
// helper's status again each time it is shown and each time the app becomes active.
class ScopeScreen final : public SettingsPage {
    Q_OBJECT

public:
    ScopeScreen(AppModel& model, SettingsLinks& links, AppActivation& activation, QWidget* parent = nullptr);

    Card& settingsUnreadableCard() const { return *unreadableCard_; }
    QLabel& settingsUnreadableMessage() const { return *unreadableMessage_; }
    ThemedButton& tryAgainButton() const { return *tryAgain_; }
    ThemedButton& showFileButton() const { return *showFile_; }
    ThemedButton& startOverButton() const { return *startOver_; }
    AccessCard& accessCard() const { return *access_; }
    HelperCard& helperCard() const { return *helper_; }
    HiddenFoldersCard& hiddenFoldersCard() const { return *hiddenFolders_; }
    ScanScopeCard& scanScopeCard() const { return *scanScope_; }
    CoverageCard& coverageCard() const { return *coverage_; }
    // The open questions; none while closed.
    QMessageBox* startOverConfirmation() const { return startOverBox_; }
    QMessageBox* uninstallConfirmation() const { return uninstallBox_; }
    QMessageBox* approvalDialog() const { return approvalBox_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void followSettingsProblem();
    void followApproval();
    void refreshAccessAndHelper();
    void confirmStartOver();
    void confirmUninstall();

    AppModel& model_;
    SettingsLinks& links_;
    Card* unreadableCard_;
    SymbolTextLabel* unreadableTitle_;
    QLabel* unreadableMessage_;
    ThemedButton* tryAgain_;
    ThemedButton* showFile_;
    ThemedButton* startOver_;
    AccessCard* access_;
    HelperCard* helper_;
    HiddenFoldersCard* hiddenFolders_;
    ScanScopeCard* scanScope_;
    CoverageCard* coverage_;
    QPointer<QMessageBox> startOverBox_;
    QPointer<QMessageBox> uninstallBox_;
    QPointer<QMessageBox> approvalBox_;
};

}  // namespace qm
