#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QTreeView>

class QLabel;
class QMenu;

namespace qm {

class AppModel;
class CandidateRowDelegate;
class CandidateTableModel;
class PathActions;

// The review's list of candidates by source. Its selected row is AppModel::focused and its open
// groups are AppModel::expansion, both kept when the rows are built again, as is the scroll
// position. Space ticks the current row's box, the arrows move, Left and Right close and open a
// group; an item row's context menu is its RowMenu.
class CandidateTable final : public QTreeView {
    Q_OBJECT

public:
    explicit CandidateTable(AppModel& model, QWidget* parent = nullptr);
    ~CandidateTable() override;

    CandidateTableModel& tableModel() const { return *tableModel_; }
    // Where the row menu reveals and copies paths; the desktop's unless a test gives its own.
    void setPathActions(std::unique_ptr<PathActions> actions);
    // The last context menu shown, while it exists.
    QMenu* contextMenu() const { return menu_.get(); }
    // As wide as every column at its least width but Name's, which gives way only when the panes
    // beside the table are at their own least widths.
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Where the view stood before a rebuild: the top row's id and how far it was scrolled past.
    struct Place {
        std::string topRow;
        int offset = 0;
        int scrollValue = 0;
    };

    void keepPlace();
    void restorePlace();
    void applyExpansion();
    void showFocused();
    void storeExpansion(const QModelIndex& index, bool expanded);
    void sortBy(int column);
    // Shares the room among the columns, down to each one's least width.
    void fitColumns();
    void showSortIndicator();

    AppModel& model_;
    CandidateTableModel* tableModel_;
    CandidateRowDelegate* delegate_;
    std::unique_ptr<PathActions> actions_;
    std::unique_ptr<QMenu> menu_;
    std::optional<Place> place_;
    // Said in place of rows when the class and the search hide every candidate.
    QLabel* noMatch_;
    // Set while the view follows the model, so its own signals are not written back.
    bool following_ = false;
};

}  // namespace qm
