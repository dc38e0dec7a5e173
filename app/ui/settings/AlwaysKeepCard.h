#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/model/LatestCheck.h"
#include "app/ui/kit/Card.h"
#include "core/model/Exclusion.h"

class QLabel;
class QMessageBox;
class QVBoxLayout;

namespace qm {

class AppModel;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// The Always keep list: one row per entry with its Remove button, Add Folder, and, while the
// list's file cannot be read, the warning with Try Again, Show File and Start a New List. It
// mirrors the model's list and problem; every change goes to a model operation. Whether each
// entry's path is still there is looked at on a worker each time the list is drawn or shown; a
// row shows the last answer for its path meanwhile, or that it is being checked.
class AlwaysKeepCard final : public Card {
    Q_OBJECT

public:
    AlwaysKeepCard(AppModel& model, SettingsLinks& links, QWidget* parent = nullptr);

    ThemedButton& addFolderButton() const { return *addFolder_; }
    SymbolTextLabel& unreadableLabel() const { return *unreadable_; }
    ThemedButton& tryAgainButton() const { return *tryAgain_; }
    ThemedButton& showFileButton() const { return *showFile_; }
    ThemedButton& startNewListButton() const { return *startNewList_; }
    QLabel& emptyLabel() const { return *empty_; }
    // The entries' rows, in the model's order.
    QWidget& rows() const { return *rows_; }
    QMessageBox* newListConfirmation() const { return confirmation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    void checkPresence();
    void showDetails();
    void addFolder();
    void confirmNewList();

    AppModel& model_;
    SettingsLinks& links_;
    SymbolTextLabel* title_;
    ThemedButton* addFolder_;
    SymbolTextLabel* unreadable_;
    QWidget* problemActions_;
    ThemedButton* tryAgain_;
    ThemedButton* showFile_;
    ThemedButton* startNewList_;
    QLabel* empty_;
    QWidget* rows_;
    QVBoxLayout* rowStack_;
    QMessageBox* confirmation_ = nullptr;
    // Each row's entry with the line under its path.
    std::vector<std::pair<Exclusion, QLabel*>> details_;
    // Whether nothing was at each path, by the latest presence check that answered.
    std::map<std::string, bool> absent_;
    LatestCheck presence_;
};

}  // namespace qm
