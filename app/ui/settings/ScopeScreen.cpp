/*
 * Lays out the scan and permission cards and connects them to the model, the system settings links
 * and the app's activation. Model signals drive the follow functions, which show or hide the
 * unreadable-settings card and the helper's approval question. Starting over and uninstalling
 * reach the model only through the confirm callback of a question. Access and helper status are
 * read again when the page is shown, or when the app becomes active while the page is visible.
 */
#include "app/ui/settings/ScopeScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/AppActivation.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/Confirmation.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/settings/AccessCard.h"
#include "app/ui/settings/CoverageCard.h"
#include "app/ui/settings/HelperCard.h"
#include "app/ui/settings/HiddenFoldersCard.h"
#include "app/ui/settings/ScanScopeCard.h"
#include "core/catalog/L.h"

namespace qm {

// The helper card gets a callback to confirmUninstall() in place of a direct uninstall, so the
// question belongs to this page and uninstallBox_ can keep it single.
ScopeScreen::ScopeScreen(AppModel& model, SettingsLinks& links, AppActivation& activation, QWidget* parent)
    : SettingsPage(parent),
      model_(model),
      links_(links),
      unreadableCard_(new Card(false)),
      unreadableTitle_(new SymbolTextLabel("exclamationmark.triangle", Theme::cardTitleFont(), Theme::ink())),
      unreadableMessage_(screenText(Theme::captionFont(), Theme::amber())),
      tryAgain_(new ThemedButton(ButtonStyle::secondary, {})),
      showFile_(new ThemedButton(ButtonStyle::secondary, {})),
      startOver_(new ThemedButton(ButtonStyle::secondary, {})),
      access_(new AccessCard(model, links)),
      helper_(new HelperCard(model, links, [this] { confirmUninstall(); })),
      hiddenFolders_(new HiddenFoldersCard(model)),
      scanScope_(new ScanScopeCard(model)),
      coverage_(new CoverageCard(model)) {
    QVBoxLayout& content = unreadableCard_->content();
    content.addWidget(unreadableTitle_);
    content.addWidget(unreadableMessage_);
    startOver_->setDestructive(true);
    content.addLayout(leadingRow({tryAgain_, showFile_, startOver_}));
    // The list type is spelled out because the parts have different pointer types, from which no
    // common one would be deduced. The parts go in before the retranslate() below, which may call
    // setVisible(true) on the unreadable card: on a widget without a parent, that opens a separate
    // window.
    for (QWidget* part :
         std::initializer_list<QWidget*>{unreadableCard_, access_, helper_, hiddenFolders_, scanScope_, coverage_}) {
        addPart(part);
    }

    connect(tryAgain_, &QPushButton::clicked, this, [this] { model_.retrySettings(); });
    connect(showFile_, &QPushButton::clicked, this, [this] { links_.revealFile(model_.settingsStore()->fileURL()); });
    connect(startOver_, &QPushButton::clicked, this, &ScopeScreen::confirmStartOver);
    connect(&model_, &AppModel::settingsProblemChanged, this, &ScopeScreen::followSettingsProblem);
    connect(&model_, &AppModel::helperAwaitingApprovalChanged, this, &ScopeScreen::followApproval);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ScopeScreen::retranslate);
    connect(&activation, &AppActivation::activated, this, [this] {
        // A hidden page skips the work here, as showEvent() does the same reading when it comes
        // into view.
        if (isVisible()) refreshAccessAndHelper();
    });
    retranslate();
}

void ScopeScreen::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    refreshAccessAndHelper();
    // Catches up on a request that arrived while the page was hidden: followApproval() asks
    // nothing then and leaves the model's flag set. Qt already reports the widget as visible
    // during its show event, so the isVisible() test passes here.
    followApproval();
}

void ScopeScreen::refreshAccessAndHelper() {
    access_->recheck();
    model_.refreshHelperStatus();
}

void ScopeScreen::retranslate() {
    const Localizer& localizer = model_.localizer();
    header().titleLabel().setText(localizer.qtext(L::settings::scopeTitle()));
    header().subtitleLabel().setText(localizer.qtext(L::settings::scopeSubtitle()));
    unreadableTitle_->setText(localizer.qtext(L::settings::scopeSettingsUnreadableTitle()));
    tryAgain_->setText(localizer.qtext(L::common::tryAgain()));
    showFile_->setText(localizer.qtext(L::common::showFile()));
    startOver_->setText(localizer.qtext(L::settings::scopeStartOverButton()));
    // The message is a translated text built around the current problem, so it has to be made
    // again for the new language. On the constructor's call this also sets the card's first
    // visibility.
    followSettingsProblem();
}

// Visibility and text both come from the same optional: with a problem the card shows its message,
// without one it hides and the old message is cleared.
void ScopeScreen::followSettingsProblem() {
    const auto& problem = model_.settingsProblem();
    unreadableCard_->setVisible(problem.has_value());
    unreadableMessage_->setText(
        problem ? model_.localizer().qtext(L::settings::scopeSettingsUnreadableMessage(*problem)) : QString());
}

void ScopeScreen::confirmStartOver() {
    // The QPointer turns null by itself when the box is destroyed, so a second press does nothing
    // while the first question exists, and a later press can ask again.
    if (startOverBox_) return;
    const Localizer& localizer = model_.localizer();
    startOverBox_ = openConfirmation(*this,
                                     {.title = localizer.qtext(L::settings::scopeStartOverTitle()),
                                      .message = localizer.qtext(L::settings::scopeStartOverMessage()),
                                      .confirm = localizer.qtext(L::settings::scopeStartOverConfirm()),
                                      .cancel = localizer.qtext(L::common::cancel())},
                                     [this] { model_.resetSettings(); });
}

// Called by the helper card through the callback given at construction. It is built like
// confirmStartOver(): one box at a time, and only the confirm callback acts, so cancelling leaves
// the helper alone.
void ScopeScreen::confirmUninstall() {
    if (uninstallBox_) return;
    const Localizer& localizer = model_.localizer();
    uninstallBox_ = openConfirmation(*this,
                                     {.title = localizer.qtext(L::helper::uninstallTitle()),
                                      .message = localizer.qtext(L::helper::uninstallMessage()),
                                      .confirm = localizer.qtext(L::helper::uninstallConfirm()),
                                      .cancel = localizer.qtext(L::common::cancel())},
                                     [this] { model_.uninstallHelper(); });
}

void ScopeScreen::followApproval() {
    // The flag can also be cleared while the question is open; the box is then closed, since it no
    // longer has anything to ask.
    if (!model_.helperAwaitingApproval()) {
        if (approvalBox_) approvalBox_->close();
        return;
    }
    // A repeated signal does not open a second box, and a hidden page opens none. In the hidden
    // case the flag stays true, so the next showEvent() asks.
    if (approvalBox_ || !isVisible()) return;
    const Localizer& localizer = model_.localizer();
    // Either answer closes the request: the model's flag goes back to false.
    approvalBox_ = openConfirmation(
        *this,
        {.title = localizer.qtext(L::helper::approveTitle()),
         .message = localizer.qtext(L::helper::approveMessage()),
         .confirm = localizer.qtext(L::helper::openLoginItems()),
         .cancel = localizer.qtext(L::common::later()),
         .destructive = false},
        [this] { links_.openLoginItemsSettings(); }, [this] { model_.setHelperAwaitingApproval(false); });
}

}  // namespace qm
