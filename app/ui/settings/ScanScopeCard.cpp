/*
 * Edits the scan settings held by the model and shows them back. A user's action on a switch, the
 * method picker or a path list becomes a small edit function, which change() passes to the model.
 * The controls are filled from the model by refresh(), which runs on settingsChanged, on a
 * localizer change and once at the end of construction. Switches and path lists are tied to their
 * settings by accessor functions, so one piece of code serves them all.
 */
#include "app/ui/settings/ScanScopeCard.h"

#include <algorithm>
#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/settings/PathList.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// The picker's entries, in order.
const std::array<DeletionMethod, 2> offeredMethods{DeletionMethod{DeletionMethod::MoveToTrash{}},
                                                   DeletionMethod{DeletionMethod::PermanentDelete{}}};

}  // namespace

// The initializers call makeToggle() and makePathList(), which already use model_ and toggles_.
// This works because the header declares those two ahead of the controls, and members are
// initialized in declaration order, not in the order written here.
ScanScopeCard::ScanScopeCard(AppModel& model, QWidget* parent)
    : Card(false, parent),
      model_(model),
      title_(new SymbolTextLabel("scope", Theme::cardTitleFont(), Theme::ink())),
      autoScan_(makeToggle([](AppSettings& s) -> bool& { return s.autoScanOnLaunch; })),
      deepScan_(makeToggle([](AppSettings& s) -> bool& { return s.scope.deepScan; })),
      lowIO_(makeToggle([](AppSettings& s) -> bool& { return s.scope.lowIOMode; })),
      systemFolders_(makeToggle([](AppSettings& s) -> bool& { return s.scope.includeSystemLibrary; })),
      methodLabel_(screenText(Theme::bodyFont(), Theme::ink(), TextWrap::oneLine)),
      method_(new QComboBox),
      projectRoots_(makePathList([](AppSettings& s) -> std::vector<std::string>& { return s.scope.projectRoots; })),
      excluded_(makePathList([](AppSettings& s) -> std::vector<std::string>& { return s.scope.excludedPaths; })),
      verifyDuplicates_(makeToggle([](AppSettings& s) -> bool& { return s.scope.verifyDuplicates; })),
      destinations_(
          makePathList([](AppSettings& s) -> std::vector<std::string>& { return s.scope.archiveDestinationRoots; })),
      nextScan_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    QVBoxLayout& column = content();
    column.addWidget(title_);
    for (QCheckBox* toggle : {autoScan_, deepScan_, lowIO_, systemFolders_}) column.addWidget(toggle);
    method_->setMaximumWidth(420);
    methodLabel_->setBuddy(method_);
    QHBoxLayout* methodRow = leadingRow({methodLabel_, method_});
    methodRow->setSpacing(8);
    column.addLayout(methodRow);
    column.addWidget(projectRoots_);
    column.addWidget(excluded_);
    column.addWidget(verifyDuplicates_);
    column.addWidget(destinations_);
    column.addWidget(nextScan_);

    // Qt emits activated only for a choice made by the user, so the setCurrentIndex() in refresh()
    // never writes a setting back. The index is a position in offeredMethods: picking the second
    // entry gives 1, which is PermanentDelete.
    connect(method_, &QComboBox::activated, this, [this](int index) {
        const DeletionMethod chosen = offeredMethods.at(static_cast<std::size_t>(index));
        change([chosen](AppSettings& settings) { settings.defaultMethod = chosen; });
    });
    connect(&model_, &AppModel::settingsChanged, this, &ScanScopeCard::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ScanScopeCard::refresh);
    refresh();
}

// The accessor returns a reference into whichever settings object it is given, so the same
// function reads the value for display and writes it in an edit. It is a plain function pointer,
// so the lambdas passed in can capture nothing.
QCheckBox* ScanScopeCard::makeToggle(Field field) {
    auto* toggle = new QCheckBox;
    toggle->setFont(Theme::bodyFont());
    // refresh() walks this list to set the check marks; a switch made without an entry here would
    // not follow the model.
    toggles_.emplace_back(toggle, field);
    connect(toggle, &QCheckBox::clicked, this, [this, toggle, field](bool on) {
        AppSettings current = model_.settings();
        // Qt has already flipped the box when clicked arrives, so it is first put back to the
        // stored value, and only a change in the model moves it. With a stored false, a click
        // gives on = true, the box returns to unticked, and the edit then asks for true.
        // setChecked() does not emit clicked, so this cannot call itself.
        toggle->setChecked(field(current));
        change([field, on](AppSettings& settings) { field(settings) = on; });
    });
    return toggle;
}

// The first callback adds a path, the second removes one. Both capture the path by value, so the
// edit owns its text.
PathList* ScanScopeCard::makePathList(PathsField field) {
    return new PathList(
        model_,
        [this, field](const std::string& path) {
            change([field, path](AppSettings& settings) {
                auto& paths = field(settings);
                // The duplicate test runs inside the edit, against the list being changed rather
                // than the one on display. It compares exact text, so "/a" and "/a/" count as two
                // paths.
                if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
            });
        },
        [this, field](const std::string& path) {
            // Removes every equal entry, and leaves the list as it is when the path is not in it.
            change([field, path](AppSettings& settings) { std::erase(field(settings), path); });
        });
}

void ScanScopeCard::change(const AppModel::SettingsChange& edit) { model_.changeSettings(edit); }

void ScanScopeCard::refresh() {
    const Localizer& localizer = model_.localizer();
    // A copy that is not const, because the accessors take a mutable AppSettings even for reading.
    AppSettings settings = model_.settings();
    title_->setText(localizer.qtext(L::settings::scopeSectionTitle()));
    autoScan_->setText(localizer.qtext(L::settings::scopeAutoScan()));
    deepScan_->setText(localizer.qtext(L::settings::scopeDeepScan()));
    lowIO_->setText(localizer.qtext(L::settings::scopeLowDiskActivity()));
    systemFolders_->setText(localizer.qtext(L::settings::scopeIncludeSystemFolders()));
    verifyDuplicates_->setText(localizer.qtext(L::settings::scopeVerifyDuplicates()));
    for (const auto& [toggle, field] : toggles_) toggle->setChecked(field(settings));

    methodLabel_->setText(localizer.qtext(L::settings::scopeDefaultMethod()));
    method_->setAccessibleName(methodLabel_->text());
    const QStringList entries{localizer.qtext(L::settings::removalMethodMoveToTrash()),
                              localizer.qtext(L::settings::removalMethodDeletePermanently())};
    // The entries are added on the first run only, when the count is 0 and not 2. Later runs just
    // rename them, which keeps the picker's items in place. Their order must match offeredMethods,
    // since the index is all that links a text to its method.
    if (method_->count() != entries.size()) method_->addItems(entries);
    for (int index = 0; index < entries.size(); ++index) method_->setItemText(index, entries[index]);
    // A stored method that is neither entry (a hand-edited file) selects none.
    const auto offered = std::find(offeredMethods.begin(), offeredMethods.end(), settings.defaultMethod);
    method_->setCurrentIndex(offered == offeredMethods.end() ? -1 : static_cast<int>(offered - offeredMethods.begin()));

    projectRoots_->setContent(localizer.qtext(L::settings::scopeProjectFoldersTitle()),
                              localizer.qtext(L::settings::scopeProjectFoldersNote()), settings.scope.projectRoots);
    excluded_->setContent(localizer.qtext(L::settings::scopeNotScannedTitle()),
                          localizer.qtext(L::settings::scopeNotScannedNote()), settings.scope.excludedPaths);
    destinations_->setContent(localizer.qtext(L::settings::scopeDuplicateDestinationsTitle()),
                              localizer.qtext(L::settings::scopeDuplicateDestinationsNote()),
                              settings.scope.archiveDestinationRoots);
    nextScan_->setText(localizer.qtext(L::settings::scopeChangesApplyNextScan()));
}

}  // namespace qm
