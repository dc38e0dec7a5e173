#pragma once

#include <string>
#include <vector>

#include "app/ui/history/HistoryScreen.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class Card;
class ThemedButton;

// "Reports": the plain-text report of every removal run in the reports folder, newest first,
// each with Open and Reveal. Lists what the model lists, read again each time it is shown; it
// never reads, changes or removes a report itself.
class ReportsScreen final : public HistoryScreen {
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

private:
    void reload() override;
    void refresh() override;

    Card* card_;
    QLabel* empty_;
    QVBoxLayout* list_;
    std::vector<Row> rows_;
};

}  // namespace qm
