#pragma once

#include <string>
#include <vector>

#include "app/screens/SettingsPage.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class Card;
class ThemedButton;
class Workspace;

// "Reports": the plain-text report of every removal run in the reports folder, newest first,
// each with Open and Reveal. Lists what the model lists, read again each time it is shown; it
// never reads, changes or removes a report itself.
class ReportsScreen final : public SettingsPage {
    Q_OBJECT

public:
    ReportsScreen(AppModel& model, Workspace& workspace, QWidget* parent = nullptr);

    Card& listCard() const { return *card_; }
    QLabel& emptyLabel() const { return *empty_; }
    // One row per report, in the model's order.
    struct Row {
        std::string path;
        QLabel* name;
        ThemedButton* open;
        ThemedButton* reveal;
    };
    const std::vector<Row>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    Workspace& workspace_;
    Card* card_;
    QLabel* empty_;
    QVBoxLayout* list_;
    std::vector<Row> rows_;
};

}  // namespace qm
