#pragma once

#include <QWidget>

namespace qm {

class AppModel;
class CandidateTableModel;
class SearchField;
class ThemedButton;

// The bar above the review table: the search field, which writes the model's search, and the
// buttons that open or close every source group. The groups are the table's rows, so the buttons
// follow a scan's batches as the table does, not once per batch. It reports the width of the
// button pair, which the Delete Recommended button above it takes.
class ResultsBar final : public QWidget {
    Q_OBJECT

public:
    ResultsBar(AppModel& model, const CandidateTableModel& rows, QWidget* parent = nullptr);

    SearchField& searchField() { return *search_; }
    ThemedButton& collapseAllButton() { return *collapseAll_; }
    ThemedButton& expandAllButton() { return *expandAll_; }
    int groupActionsWidth() const;

signals:
    void groupActionsWidthChanged(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void refreshGroupActions();

    AppModel& model_;
    const CandidateTableModel& rows_;
    SearchField* search_;
    QWidget* groupActions_;
    ThemedButton* collapseAll_;
    ThemedButton* expandAll_;
};

}  // namespace qm
