#pragma once

#include <QStyledItemDelegate>

namespace qm {

class CandidateTableModel;

// Paints the candidate table's cells (no widget per row) and takes the clicks on what they draw:
// the checkbox, a group's disclosure chevron and its "Select recommended" link.
class Localizer;

class CandidateRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 40;

    explicit CandidateRowDelegate(CandidateTableModel& model, QObject* parent = nullptr);

    // Where the cell draws its parts, for painting and for hits alike.
    static QRect checkboxRect(const QRect& cell);
    static QRect chevronRect(const QRect& cell);
    QRect linkRect(const QRect& cell, const QModelIndex& index) const;
    // Where a group row's title and count go: a group has no class or owner, so from the Name
    // cell to the end of the Owner cell of the view that `option` paints, in the row of `cell`
    // (any cell of it). Each of the three cells paints its own part of it.
    static QRect groupTitleBand(const QStyleOptionViewItem& option, const QRect& cell);
    // How wide a class cell must be to show the badge of `label` whole.
    static int classCellWidth(const QString& label);
    // The width of the widest class cell in the chosen language: every badge fits in it.
    static int widestClassCell(const Localizer& localizer);
    // How wide a status cell must be to show `text` whole after the cell's padding, and a size
    // cell its size.
    static int statusCellWidth(const QString& text);
    static int sizeCellWidth(const QString& text);
    // The widest of a group row's own status texts in the chosen language: its link, its note
    // and what it says while its source is scanned. An item's status may be longer and elides.
    static int widestGroupStatusCell(const Localizer& localizer);
    // The widest size text: a partial size under a kilobyte.
    static int widestSizeCell();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // The chevron of a group row was clicked.
    void toggleRequested(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintSelection(QPainter& painter, const QRect& cell, const QModelIndex& index, qreal ratio) const;
    void paintFocus(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintGroupTitle(QPainter& painter, const QRect& band, const QModelIndex& index) const;
    void paintGroupName(QPainter& painter, const QRect& cell, const QModelIndex& index, bool expanded,
                        qreal ratio) const;
    void paintItemName(QPainter& painter, const QRect& cell, const QModelIndex& index, qreal ratio) const;
    void paintClass(QPainter& painter, const QRect& cell, const QModelIndex& index, qreal ratio) const;
    void paintGroupStatus(QPainter& painter, const QRect& cell, const QModelIndex& index) const;
    void paintItemStatus(QPainter& painter, const QRect& cell, const QModelIndex& index) const;

    CandidateTableModel& model_;
};

}  // namespace qm
