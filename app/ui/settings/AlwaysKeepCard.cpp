/*
 * Shows the paths the user always keeps, lets folders be added and entries removed, and offers
 * ways out when the list cannot be read. Edits go to the model, whose signals lead back to
 * refresh(), which rebuilds the rows and then starts a presence check on a worker. details_ ties
 * each entry to its label, so the check's answer is written into the existing rows. absent_ keeps
 * the last answer between checks.
 */
#include "app/ui/settings/AlwaysKeepCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/WorkOutcome.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/Confirmation.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// What the row says of whether its path is still there.
enum class Presence { there, absent, checking };

// The note, the date added and, when nothing is at the path now, that it is kept all the same.
QString detailLine(const Exclusion& entry, Presence presence, const Localizer& localizer) {
    // Only the date is always present: an entry with a note whose path is absent gets three pieces
    // joined by two dots, and one without a note whose path is there gets the date alone.
    QStringList pieces;
    if (entry.note) pieces << QString::fromStdString(*entry.note);
    pieces << localizer.qtext(L::settings::protectionAlwaysKeepEntryAdded(
        MessageDate{entry.createdAt, DateStyle::abbreviated, TimeStyle::omitted}));
    if (presence == Presence::absent) {
        pieces << localizer.qtext(L::settings::protectionAlwaysKeepEntryNotPresent());
    } else if (presence == Presence::checking) {
        pieces << localizer.qtext(L::settings::protectionAlwaysKeepEntryChecking());
    }
    return pieces.join(QStringLiteral(" · "));
}

}  // namespace

AlwaysKeepCard::AlwaysKeepCard(AppModel& model, SettingsLinks& links, QWidget* parent)
    : Card(false, parent),
      model_(model),
      links_(links),
      title_(new SymbolTextLabel("pin", Theme::cardTitleFont(), Theme::ink())),
      addFolder_(new ThemedButton(ButtonStyle::secondary, {})),
      unreadable_(new SymbolTextLabel("exclamationmark.triangle", Theme::captionFont(), Theme::amber())),
      problemActions_(new QWidget),
      tryAgain_(new ThemedButton(ButtonStyle::secondary, {})),
      showFile_(new ThemedButton(ButtonStyle::secondary, {})),
      startNewList_(new ThemedButton(ButtonStyle::secondary, {})),
      empty_(screenText(Theme::captionFont(), Theme::secondaryText())),
      rows_(new QWidget),
      rowStack_(new QVBoxLayout(rows_)) {
    QVBoxLayout& column = content();
    column.addLayout(titleRow(title_, addFolder_));
    unreadable_->setWraps(true);
    column.addWidget(unreadable_);
    startNewList_->setDestructive(true);
    problemActions_->setLayout(leadingRow({tryAgain_, showFile_, startNewList_}));
    column.addWidget(problemActions_);
    column.addWidget(empty_);
    rowStack_->setContentsMargins(0, 0, 0, 0);
    rowStack_->setSpacing(8);
    column.addWidget(rows_);

    connect(addFolder_, &QPushButton::clicked, this, &AlwaysKeepCard::addFolder);
    connect(tryAgain_, &QPushButton::clicked, this, [this] { model_.retryAlwaysKeep(); });
    // The store is asked for at the click and not captured, so the file revealed is the model's
    // current one.
    connect(showFile_, &QPushButton::clicked, this, [this] { links_.revealFile(model_.exclusionStore()->fileURL()); });
    connect(startNewList_, &QPushButton::clicked, this, &AlwaysKeepCard::confirmNewList);
    for (auto signal : {&AppModel::exclusionsChanged, &AppModel::exclusionProblemChanged}) {
        connect(&model_, signal, this, &AlwaysKeepCard::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &AlwaysKeepCard::refresh);
    refresh();
}

void AlwaysKeepCard::refresh() {
    const Localizer& localizer = model_.localizer();
    title_->setText(localizer.qtext(L::settings::protectionAlwaysKeepTitle()));
    addFolder_->setText(localizer.qtext(L::settings::protectionAlwaysKeepAddFolder()));
    tryAgain_->setText(localizer.qtext(L::common::tryAgain()));
    showFile_->setText(localizer.qtext(L::common::showFile()));
    startNewList_->setText(localizer.qtext(L::settings::protectionAlwaysKeepStartNewList()));
    empty_->setText(localizer.qtext(L::settings::protectionAlwaysKeepEmpty()));

    const auto& problem = model_.exclusionProblem();
    // While the file cannot be read the store would refuse an addition, so none is offered.
    addFolder_->setEnabled(!problem);
    unreadable_->setVisible(problem.has_value());
    problemActions_->setVisible(problem.has_value());
    if (problem) unreadable_->setText(localizer.qtext(L::settings::protectionAlwaysKeepUnreadable(*problem)));
    // While there is a problem, having no entries does not mean that the list is empty, so the
    // text is held back.
    empty_->setVisible(!problem && model_.exclusions().empty());
    // The rows come first, because checkPresence() ends by writing into the labels made here.
    rebuildRows();
    checkPresence();
}

void AlwaysKeepCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    // A folder that went away or came back while the screen was elsewhere.
    checkPresence();
}

void AlwaysKeepCard::rebuildRows() {
    clearRows(*rowStack_);
    // details_ points to labels in the rows just cleared, so both are emptied together; otherwise
    // showDetails() could write to a label that is gone.
    details_.clear();
    const Localizer& localizer = model_.localizer();
    const std::string& home = model_.user().homeDirectory;
    for (const Exclusion& entry : model_.exclusions()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new MiddleElidedLabel(QString::fromStdString(abbreviatedPath(entry.path, home)),
                                               MiddleElidedLabel::monospaced(12), Theme::ink()));
        auto* detail = screenText(Theme::captionFont(), Theme::secondaryText());
        texts->addWidget(detail);
        details_.emplace_back(entry, detail);
        line->addLayout(texts, 1);
        auto* remove = new ThemedButton(ButtonStyle::secondary, localizer.qtext(L::common::remove()));
        remove->setDestructive(true);
        // The rows' buttons all have the same text, so the full path, not the shortened one on
        // screen, tells a screen reader which entry this one removes.
        remove->setAccessibleDescription(QString::fromStdString(entry.path));
        line->addWidget(remove);
        // The entry is captured by copy, because the loop's reference into the model's list may
        // not last until the click.
        connect(remove, &QPushButton::clicked, this, [this, entry] { model_.removeAlwaysKeep(entry.id); });
        rowStack_->addWidget(row);
    }
}

// Asks about every path anew, giving the worker copies of the paths and of the test so that it
// leaves the model alone. showDetails() follows start() so that entries without an answer say at
// once that they are being checked.
void AlwaysKeepCard::checkPresence() {
    std::vector<std::string> paths;
    for (const Exclusion& entry : model_.exclusions()) paths.push_back(entry.path);
    presence_.start(
        this,
        [paths = std::move(paths), isAbsent = model_.services().pathIsAbsent] {
            std::map<std::string, bool> absent;
            // Keyed by path, so entries with the same path share one answer.
            for (const std::string& path : paths) absent.emplace(path, isAbsent(path));
            return absent;
        },
        [this](WorkOutcome<std::map<std::string, bool>> outcome) {
            // A check that failed leaves the last answer standing.
            if (outcome.hasValue()) absent_ = std::move(outcome.value());
            // Runs after a failed check as well, to replace the checking text.
            showDetails();
        });
    showDetails();
}

void AlwaysKeepCard::showDetails() {
    const Localizer& localizer = model_.localizer();
    for (const auto& [entry, detail] : details_) {
        const auto answer = absent_.find(entry.path);
        // A known answer wins even while a new check runs, so a line keeps its text until the new
        // answer comes. A path without an answer shows as checking while the check runs; if that
        // check fails, the path counts as there, and the row does not claim that it is missing.
        const Presence presence = answer != absent_.end() ? (answer->second ? Presence::absent : Presence::there)
                                  : presence_.running()   ? Presence::checking
                                                          : Presence::there;
        detail->setText(detailLine(entry, presence, localizer));
    }
}

void AlwaysKeepCard::addFolder() {
    const auto& chooser = model_.services().folderChooser;
    if (!chooser) return;
    // The answer may come after the card or the model is gone, so the callback holds a guarded
    // pointer to the model and nothing of the card. When no path comes back, nothing is added.
    chooser->chooseFolder(model_.localizer().text(L::common::alwaysKeep()), model_.user().homeDirectory,
                          [model = QPointer<AppModel>(&model_)](std::optional<std::string> path) {
                              if (model && path) model->addAlwaysKeep(*path, std::nullopt);
                          });
}

void AlwaysKeepCard::confirmNewList() {
    // One confirmation at a time: a second click while one is open does nothing.
    if (confirmation_) return;
    const Localizer& localizer = model_.localizer();
    const ConfirmationTexts texts{
        .title = localizer.qtext(L::settings::protectionNewListTitle()),
        .message = localizer.qtext(L::settings::protectionNewListMessage()),
        .confirm = localizer.qtext(L::settings::protectionAlwaysKeepStartNewList()),
        .cancel = localizer.qtext(L::common::cancel()),
    };
    // The new list is started only from the confirm function. The last function clears
    // confirmation_, without which the check above would turn away later clicks.
    confirmation_ = openConfirmation(
        *this, texts, [this] { model_.startNewAlwaysKeepList(); }, [this] { confirmation_ = nullptr; });
}

}  // namespace qm
