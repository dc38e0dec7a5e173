#pragma once

#include "app/kit/Card.h"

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
// mirrors the model's list and problem; every change goes to a model operation.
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

private:
    void refresh();
    void rebuildRows();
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
};

}  // namespace qm
