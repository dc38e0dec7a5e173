/*
 * Connects five buttons to the helper operations and shows the status and test result the model
 * holds. Clicks go out to the model, to the settings links or to the caller's uninstall callback,
 * and none of them writes to the labels directly. What the model learns comes back through its two
 * helper signals to refresh(), which sets every text again and also serves a language change.
 */
#include "app/ui/settings/HelperCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

HelperCard::HelperCard(AppModel& model, SettingsLinks& links, std::function<void()> askUninstall, QWidget* parent)
    : Card(false, parent),
      model_(model),
      title_(new SymbolTextLabel("person.badge.key", Theme::cardTitleFont(), Theme::ink())),
      status_(screenText(Theme::bodyFont(), Theme::ink())),
      description_(screenText(Theme::captionFont(), Theme::secondaryText())),
      install_(new ThemedButton(ButtonStyle::secondary, {})),
      loginItems_(new ThemedButton(ButtonStyle::secondary, {})),
      recheck_(new ThemedButton(ButtonStyle::secondary, {})),
      test_(new ThemedButton(ButtonStyle::secondary, {})),
      uninstall_(new ThemedButton(ButtonStyle::secondary, {})),
      testResult_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    QVBoxLayout& column = content();
    column.addWidget(title_);
    column.addWidget(status_);
    column.addWidget(description_);
    uninstall_->setDestructive(true);
    column.addLayout(leadingRow({install_, loginItems_, recheck_, test_, uninstall_}));
    // A validation run never contacts the helper: nothing here would act on it.
    for (ThemedButton* button : {install_, loginItems_, recheck_, test_, uninstall_}) {
        // Decided once, here: refresh() leaves these buttons' visibility alone. It comes after the
        // row has joined the card's layout, since a widget without a parent opens as its own
        // window when made visible.
        button->setVisible(!model_.helperDetached());
    }
    column.addWidget(testResult_);

    connect(install_, &QPushButton::clicked, this, [this] { model_.installHelper(); });
    // The capture refers to the caller's object, not to the parameter, so it stays valid after the
    // constructor returns, but that object must outlive the card's connections.
    connect(loginItems_, &QPushButton::clicked, this, [&links] { links.openLoginItemsSettings(); });
    connect(recheck_, &QPushButton::clicked, this, [this] { model_.refreshHelperStatus(); });
    // The order matters: were the test started first, an answer given before the call returned
    // would be overwritten by the testing text.
    connect(test_, &QPushButton::clicked, this, [this] {
        // The press shows at once; the answer replaces it when the model has one.
        model_.setHelperTestResult(L::model::helperTestTesting());
        model_.testHelper();
    });
    // The callback must hold a function, because calling an empty std::function throws.
    connect(uninstall_, &QPushButton::clicked, this, std::move(askUninstall));
    for (auto signal : {&AppModel::helperStatusChanged, &AppModel::helperTestResultChanged}) {
        connect(&model_, signal, this, &HelperCard::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &HelperCard::refresh);
    refresh();
}

void HelperCard::refresh() {
    const Localizer& localizer = model_.localizer();
    title_->setText(localizer.qtext(L::helper::cardTitle()));
    status_->setText(localizer.qtext(model_.helperStatus()));
    description_->setText(localizer.qtext(L::helper::cardDescription()));
    install_->setText(localizer.qtext(L::helper::install()));
    loginItems_->setText(localizer.qtext(L::helper::openLoginItems()));
    recheck_->setText(localizer.qtext(L::settings::recheck()));
    test_->setText(localizer.qtext(L::helper::testConnection()));
    uninstall_->setText(localizer.qtext(L::helper::uninstall()));
    const auto& result = model_.helperTestResult();
    // With no test result the line is hidden and its text emptied, so an earlier answer doesn't
    // linger in the label.
    testResult_->setVisible(result.has_value());
    testResult_->setText(result ? localizer.qtext(*result) : QString());
}

}  // namespace qm
