/*
 * Shows a fixed header row and, below it, a list that is filled only while the card is open. The
 * constructor places the lasting widgets and connects the signals once; refresh() does everything
 * that can change afterwards. A click on the toggle, the model's root, state or host changes and a
 * new choice in the localizer all end there. It drops the old rows and builds new ones from the
 * model, so no row is updated in place.
 */
#include "app/ui/plugins/PluginAccessCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Built on the first call and shared by later ones. The style hint lets Qt pick another
// fixed-width font when neither family is installed.
const QFont& pathFont() {
    static const QFont font = [] {
        QFont mono = Theme::systemFont(11);
        mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        return mono;
    }();
    return font;
}

// The row is returned without a parent: the caller has to put it in a layout, whose widget then
// owns it. Status and notes stack at the right, one line each.
QWidget* folderRow(const PluginRootCoverage& coverage, const std::string& home, const Localizer& localizer) {
    auto* row = new QWidget;
    auto* parts = new QHBoxLayout(row);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(12);
    auto* path = new MiddleElidedLabel(QString::fromStdString(abbreviatedPath(coverage.root.path, home)), pathFont(),
                                       Theme::ink());
    // The label may cut the middle out of a path that is already abbreviated, so the tooltip
    // carries the whole one.
    path->setFullToolTip(QString::fromStdString(coverage.root.path));
    parts->addWidget(path, 1, Qt::AlignTop);
    auto* states = new QVBoxLayout;
    states->setSpacing(1);
    states->addWidget(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine,
                                 localizer.qtext(coverage.status.summary())),
                      0, Qt::AlignRight);
    for (const LocalizedMessage& note : coverage.notes) {
        states->addWidget(
            screenText(Theme::captionFont(), Theme::inkTertiary(), TextWrap::oneLine, localizer.qtext(note)), 0,
            Qt::AlignRight);
    }
    parts->addLayout(states);
    return row;
}

}  // namespace

// folderRows_ is built on folders_, so folders_ has to stay declared before it in the class:
// members are initialized in declaration order.
PluginAccessCard::PluginAccessCard(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : Card(false, parent),
      app_(app),
      plugins_(plugins),
      title_(new HeadingLabel({})),
      summary_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      toggle_(new ThemedButton(ButtonStyle::link, {})),
      folders_(new QWidget),
      folderRows_(new QVBoxLayout(folders_)) {
    auto* symbol = new SymbolLabel(13);
    symbol->setSymbol("folder", Theme::ink());
    Theme::styleText(*title_, Theme::bodyStrongFont(), Theme::ink());
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(symbol);
    header->addWidget(title_);
    header->addStretch();
    header->addWidget(summary_);
    header->addSpacing(6);
    header->addWidget(toggle_);
    content().addLayout(header);
    folderRows_->setContentsMargins(0, 0, 0, 0);
    folderRows_->setSpacing(6);
    content().addWidget(folders_);

    connect(toggle_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        refresh();
    });
    // The loop compiles only while the listed signals share one signature; one with other
    // parameters needs its own connect().
    for (auto signal :
         {&PluginCleanerModel::rootsChanged, &PluginCleanerModel::stateChanged, &PluginCleanerModel::hostsChanged}) {
        connect(&plugins_, signal, this, &PluginAccessCard::refresh);
    }
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginAccessCard::refresh);
    refresh();
}

void PluginAccessCard::refresh() {
    const Localizer& localizer = app_.localizer();
    title_->setText(localizer.qtext(L::plugins::foldersTitle()));
    summary_->setText(localizer.qtext(PluginPageText::folderSummary(plugins_)));
    toggle_->setText(localizer.qtext(expanded_ ? L::plugins::foldersHide() : L::plugins::foldersShowAll()));
    // Rows go before the test for being open, so closing the card also frees them and opening it
    // starts from an empty layout.
    clearRows(*folderRows_);
    folders_->setVisible(expanded_);
    if (!expanded_) return;
    const std::string& home = app_.user().homeDirectory;
    for (const PluginRootCoverage& coverage : plugins_.roots()) {
        folderRows_->addWidget(folderRow(coverage, home, localizer));
    }
    // Without a host search result there is no line at all; a result with no folders still adds
    // one.
    if (const auto& hosts = plugins_.hosts()) {
        std::vector<std::string> searched;
        for (const std::string& folder : hosts->searched) searched.push_back(abbreviatedPath(folder, home));
        folderRows_->addWidget(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::wraps,
                                          localizer.qtext(PluginPageText::searchLocations(searched))));
    }
}

}  // namespace qm
