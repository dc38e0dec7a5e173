/*
 * Builds a card of title, search, scan prompt, hint and list once, then keeps it in step with two
 * models. Signals of the models and of the localizer lead to refresh, which reads the state anew
 * and rewrites texts and visibility. User input goes the other way: typed text and the scan click
 * are handed to the plug-in model, and what they change comes back through its signals. The list
 * is given both models directly, and refresh does not touch it.
 */
#include "app/ui/plugins/PluginFormatsPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plugins/PluginFormatList.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm {

// The widgets start without a parent. The layouts hand them to the card, or to the prompt and hint
// containers, which then delete them. Both models are held by reference, so they must outlive the
// pane.
PluginFormatsPane::PluginFormatsPane(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : Card(false, parent),
      app_(app),
      plugins_(plugins),
      title_(new HeadingLabel({})),
      progress_(new QProgressBar),
      activity_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      search_(new SearchField),
      prompt_(new QWidget),
      promptText_(screenText(Theme::captionFont(), Theme::inkSecondary())),
      scanButton_(new ThemedButton(ButtonStyle::primary, {})),
      hint_(new QWidget),
      hintTitle_(screenText(Theme::bodyStrongFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      hintText_(screenText(Theme::captionFont(), Theme::inkTertiary())),
      list_(new PluginFormatList(app, plugins)) {
    setMinimumWidth(minimumWidth);
    QVBoxLayout& content = this->content();
    content.setContentsMargins(14, 14, 14, 14);
    content.setSpacing(8);

    Theme::styleText(*title_, Theme::bodyStrongFont(), Theme::ink());
    // A range of 0 to 0 turns the bar into Qt's busy indicator, which moves without a known end.
    progress_->setRange(0, 0);
    progress_->setFixedSize(40, 6);
    progress_->setTextVisible(false);
    search_->setMinimumWidth(160);
    search_->setMaximumWidth(240);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(title_);
    header->addWidget(progress_);
    header->addWidget(activity_);
    header->addStretch();
    header->addWidget(search_);
    content.addLayout(header);

    // The prompt's parts, like the hint's below, sit in a widget of their own: one setVisible call
    // hides them together, and a hidden widget takes no room in the layout.
    auto* prompt = new QHBoxLayout(prompt_);
    prompt->setContentsMargins(0, 4, 0, 4);
    prompt->setSpacing(10);
    prompt->addWidget(promptText_, 1);
    prompt->addWidget(scanButton_);
    content.addWidget(prompt_);

    auto* hintSymbol = new SymbolLabel(22);
    hintSymbol->setSymbol("checklist", Theme::inkTertiary());
    hintText_->setAlignment(Qt::AlignHCenter);
    auto* hint = new QVBoxLayout(hint_);
    hint->setContentsMargins(0, 6, 0, 6);
    hint->setSpacing(6);
    hint->addWidget(hintSymbol, 0, Qt::AlignHCenter);
    hint->addWidget(hintTitle_, 0, Qt::AlignHCenter);
    hint->addWidget(hintText_);
    content.addWidget(hint_);
    content.addWidget(list_);

    connect(search_, &SearchField::edited, this,
            [this](const QString& text) { plugins_.setSearch(text.toStdString()); });
    connect(scanButton_, &QPushButton::clicked, this, [this] { plugins_.scan(); });
    // Only a change of the request moves the focus, never the pane's first showing.
    connect(&plugins_, &PluginCleanerModel::searchFocusRequestChanged, this, [this] { search_->focusField(); });
    // The loop variable can take these signals because they share one pointer type; a signal with
    // other parameters would not fit in the list.
    for (auto signal :
         {&PluginCleanerModel::stateChanged, &PluginCleanerModel::scannedAtChanged, &PluginCleanerModel::bundlesChanged,
          &PluginCleanerModel::searchChanged, &PluginCleanerModel::hostsChanged}) {
        connect(&plugins_, signal, this, &PluginFormatsPane::refresh);
    }
    for (auto signal : {&AppModel::settingsChanged, &AppModel::settingsProblemChanged, &AppModel::flowChanged}) {
        connect(&app_, signal, this, &PluginFormatsPane::refresh);
    }
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginFormatsPane::refresh);
    // The connections report later changes only, so the first state is read here, once all widgets
    // exist.
    refresh();
}

// Takes no note of which signal came: it works from the current state alone, so extra calls or
// another order of signals give the same result.
void PluginFormatsPane::refresh() {
    const Localizer& localizer = app_.localizer();
    const bool scanning = plugins_.state() == PluginCleanerModel::ScanState::scanning;
    const bool scanned = plugins_.scannedAt().has_value();
    title_->setText(localizer.qtext(L::plugins::formatsTitle()));
    progress_->setVisible(scanning);
    activity_->setVisible(scanning);
    // The first-scan wording needs both no scan time and no bundles. Once a first scan has
    // delivered, say, 3 bundles, the text changes to the updating one although scanned is still
    // false.
    activity_->setText(localizer.qtext(!scanned && plugins_.bundles().empty() ? L::plugins::formatsScanning()
                                                                              : L::plugins::formatsUpdating()));
    search_->setPrompt(localizer.qtext(L::plugins::formatsSearchPlaceholder()));
    search_->setClearText(localizer.qtext(L::roomfind::searchClear()));
    const QString search = QString::fromStdString(plugins_.search());
    // Text typed by the user comes back here from the model. Writing equal text again would
    // disturb the typing, as a line edit's setText moves the cursor to the end. Where the two
    // differ, the model's text wins.
    if (search_->text() != search) search_->setText(search);

    // A scan that stops without leaving a scan time brings the prompt back.
    prompt_->setVisible(!scanned && !scanning);
    promptText_->setText(localizer.qtext(L::plugins::formatsNotScannedMessage()));
    scanButton_->setText(localizer.qtext(L::plugins::formatsScanButton()));
    scanButton_->setEnabled(plugins_.canScan());

    const PluginChoices choices = plugins_.choices();
    // The hint needs all three conditions: the DAW mode, the other-host choice off and no
    // effective family. Ticking the other host alone hides it, and so does a single effective
    // family.
    hint_->setVisible(choices.mode == PluginChoiceMode::daw && !choices.otherHost &&
                      PluginKeepRules::effectiveFamilies(choices, plugins_.detectedFamilies()).empty());
    hintTitle_->setText(localizer.qtext(L::plugins::formatsEmptyTitle()));
    hintText_->setText(localizer.qtext(L::plugins::formatsEmptyMessage()));
}

}  // namespace qm
