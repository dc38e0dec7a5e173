/*
 * Presents a candidate tree view to assistive technology as a table: the header cells first, then
 * the shown rows cell by cell. A cell's number is (row + 1) * columns + column, and two helpers
 * turn shown row numbers into model indexes and back by walking the groups. The table's interface
 * makes a cell when its number is first asked for, registers it with Qt and keeps its id. Signals
 * that move rows drop the kept cells, since a number would then mean another row, while data
 * changes keep them and let the row cells tell a changed tick. A cell holds its view by guarded
 * pointer and its row by persistent index, so it can tell when either is gone.
 */
#include "app/ui/review/CandidateTableAccessible.h"

#include <memory>
#include <unordered_map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

namespace qm {

namespace {

// Children are numbered row by row, the header's row first, as the view numbers them in the
// focus and selection events it sends.
constexpr int headerRows = 1;

// Zero without a model, which makes childCount() zero and stops child() before it divides by the
// columns.
int columnsOf(const QTreeView& view) { return view.model() ? view.model()->columnCount() : 0; }

// How many rows a group takes while shown: itself, and its items while it is open. Items have no
// rows of their own under them.
int spanOf(const QTreeView& view, const QModelIndex& group) {
    // An open group of 3 items spans 4 rows, a closed one spans 1 however many items it holds.
    return 1 + (view.isExpanded(group) ? view.model()->rowCount(group) : 0);
}

// The header's row is not counted. An open group of 3 items and a closed one give 4 + 1 = 5.
int shownRows(const QTreeView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model) return 0;
    int rows = 0;
    for (int group = 0; group < model->rowCount(); ++group) rows += spanOf(view, model->index(group, 0));
    return rows;
}

// The first cell of the shown row at `row`, or none.
QModelIndex shownIndex(const QTreeView& view, int row) {
    const QAbstractItemModel* model = view.model();
    if (!model || row < 0) return {};
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex top = model->index(group, 0);
        const int span = spanOf(view, top);
        // Takes whole groups off `row` until it falls inside one. After an open group of 3 items,
        // which spans 4, row 2 is that group's item 1, while row 4 becomes 0 in the next group and
        // so is its group row.
        if (row < span) return row == 0 ? top : model->index(row - 1, 0, top);
        row -= span;
    }
    // A row past the last shown one comes out here as an invalid index.
    return {};
}

// Where the index's row is shown, or -1 while its group is closed.
int shownRow(const QTreeView& view, const QModelIndex& index) {
    // An index of another model has row numbers that mean nothing in this view.
    if (!index.isValid() || index.model() != view.model()) return -1;
    // An item counts by its parent, a group row by its own first cell, so every column of a row
    // gives the same answer.
    const QModelIndex group = index.parent().isValid() ? index.parent() : index.siblingAtColumn(0);
    if (index.parent().isValid() && !view.isExpanded(group)) return -1;
    int row = 0;
    // The inverse of shownIndex: the spans of the groups before, then one for the group's own row.
    // After a group spanning 4, the next group is row 4 and, while open, its first item is row 5.
    for (int before = 0; before < group.row(); ++before) row += spanOf(view, view.model()->index(before, 0));
    return row + (index.parent().isValid() ? 1 + index.row() : 0);
}

// Accessibility rectangles are in screen coordinates, those of the view and its header in viewport
// ones.
QRect onScreen(const QWidget& widget, QRect rect) { return rect.translated(widget.mapToGlobal(QPoint(0, 0))); }

// The spoken name wins, so a column without a visible title can still have one. The view must have
// a model.
QString headerText(const QTreeView& view, int column) {
    const QVariant spoken = view.model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole);
    return spoken.isValid() ? spoken.toString()
                            : view.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Shared by the header cells and the row cells: they live in the view and have no children.
class TableElement : public QAccessibleInterface {
public:
    explicit TableElement(QTreeView& view) : view_(&view) {}

    // A client may still hold a cell after the view is destroyed.
    bool isValid() const override { return !view_.isNull(); }
    // No QObject stands behind a cell; Qt knows it by the id that registering gives.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<QTreeView> view_;
};

// Holds a column number and no model index, and turns invalid if the columns become fewer.
class HeaderCell final : public TableElement {
public:
    HeaderCell(QTreeView& view, int column) : TableElement(view), column_(column) {}

    bool isValid() const override { return view_ && column_ < columnsOf(*view_); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text kind) const override {
        return isValid() && kind == QAccessible::Name ? headerText(*view_, column_) : QString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QHeaderView& header = *view_->header();
        // The section's place in the viewport, so horizontal scrolling is already taken in.
        return onScreen(*header.viewport(), QRect(header.sectionViewportPosition(column_), 0,
                                                  header.sectionSize(column_), header.height()));
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !isValid() || !view_->header()->isVisible() || view_->header()->isSectionHidden(column_);
        return state;
    }

private:
    int column_;
};

// One cell of a group or item row. Its persistent index follows the row when the model moves it
// and turns invalid when the row goes.
class RowCell final : public TableElement, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    // checked() reads index_, so wasChecked_ must stay declared after it: members are initialised
    // in the order of their declaration.
    RowCell(QTreeView& view, const QModelIndex& index) : TableElement(view), index_(index), wasChecked_(checked()) {}

    bool isValid() const override { return view_ && index_.isValid() && index_.model() == view_->model(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Each base lies at its own address within the object, so the pointer must be made from
        // exactly the type asked for.
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Follows the present state: a cell that loses its box reads as a tree item again.
    QAccessible::Role role() const override { return checkable() ? QAccessible::CheckBox : QAccessible::TreeItem; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const int dataRole = kind == QAccessible::Name          ? Qt::AccessibleTextRole
                             : kind == QAccessible::Description ? Qt::AccessibleDescriptionRole
                                                                : -1;
        if (dataRole < 0) return {};
        const QVariant spoken = index_.data(dataRole);
        // Only the name falls back to the shown text; a missing description stays empty.
        return spoken.isValid() || kind != QAccessible::Name ? spoken.toString() : index_.data().toString();
    }
    QRect rect() const override {
        return isValid() ? onScreen(*view_->viewport(), view_->visualRect(index_)) : QRect();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        // A cell scrolled out of the viewport counts as invisible, as does one with an empty
        // rectangle, which intersects nothing.
        state.invisible = !view_->isVisible() || !view_->viewport()->rect().intersects(view_->visualRect(index_));
        const Qt::ItemFlags flags = index_.flags();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        state.selectable = state.focusable = (flags & Qt::ItemIsSelectable) != 0;
        state.selected = isSelected();
        // The current cell is where the keys act only while the view has them.
        state.focused = view_->hasFocus() && view_->currentIndex() == index_;
        if (checkable()) {
            state.checkable = true;
            state.checked = checked();
            // A partly ticked box is mixed and not checked, as checked() asks for the full value.
            state.checkStateMixed = index_.data(Qt::CheckStateRole).toInt() == Qt::PartiallyChecked;
        }
        // Told on the first column alone, so that one row does not read as expandable in several
        // cells.
        if (index_.column() == 0 && view_->model()->hasChildren(index_)) {
            state.expandable = true;
            state.expanded = view_->isExpanded(index_);
            state.collapsed = !state.expanded;
        }
        return state;
    }

    // Tells a screen reader that the box was ticked or cleared, once per change.
    void tellCheckedChange() {
        // Mixed counts as not checked: going from cleared to mixed sends no event, going from
        // mixed to ticked sends one.
        const bool now = checked();
        if (now == wasChecked_) return;
        wasChecked_ = now;
        // The event names which state changed, not its new value, which the reader takes from
        // state().
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    bool isSelected() const override { return isValid() && view_->selectionModel()->isSelected(index_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleInterface* owner = table();
        // The header's row comes first, so its cells' numbers equal their columns.
        QAccessibleInterface* header = owner ? owner->child(index_.column()) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return index_.column(); }
    // Counted among the shown rows without the header; an item of a closed group gives -1.
    int rowIndex() const override { return isValid() ? shownRow(*view_, index_) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override {
        if (!isValid()) return {};
        return checkable() ? QStringList{toggleAction(), setFocusAction()} : QStringList{setFocusAction()};
    }
    void doAction(const QString& action) override {
        if (!isValid()) return;
        if (action == toggleAction() && checkable()) {
            // A mixed box is not checked, so toggling it asks for a full tick.
            view_->model()->setData(index_, checked() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (action == setFocusAction()) {
            // The cell reads as focused only when both hold: the view has the keys and the cell is
            // current.
            view_->setFocus(Qt::OtherFocusReason);
            view_->selectionModel()->setCurrentIndex(index_,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Needs the flag that lets a user tick it and a state to read. The validity check comes first,
    // so callers may ask a cell whose row is gone.
    bool checkable() const {
        return isValid() && (index_.flags() & Qt::ItemIsUserCheckable) && index_.data(Qt::CheckStateRole).isValid();
    }
    bool checked() const { return checkable() && index_.data(Qt::CheckStateRole).toInt() == Qt::Checked; }

    QPersistentModelIndex index_;
    bool wasChecked_;
};

// The view's own interface. Registered cells belong to Qt; cells_ maps their numbers to the ids by
// which they are found and deleted.
class TableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(QTreeView& view) : QAccessibleWidget(&view, QAccessible::Tree), watcher_(new QObject) {
        // Cells are kept by their number, which a change of the rows or an opened group moves.
        const auto forgetCells = [this] { forget(); };
        // Must not be null here; candidateTables turns away a view without a model.
        QAbstractItemModel* model = view.model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, watcher_.get(), forgetCells);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, watcher_.get(), forgetCells);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, watcher_.get(), forgetCells);
        QObject::connect(model, &QAbstractItemModel::modelReset, watcher_.get(), forgetCells);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, watcher_.get(), forgetCells);
        QObject::connect(&view, &QTreeView::expanded, watcher_.get(), forgetCells);
        QObject::connect(&view, &QTreeView::collapsed, watcher_.get(), forgetCells);
        // A data change moves no row, so the cells are kept and asked whether their box changed.
        QObject::connect(model, &QAbstractItemModel::dataChanged, watcher_.get(), [this] { tellCheckedChanges(); });
    }
    // Qt would keep the registered cells after this object is gone, so they are deleted with it.
    ~TableAccessible() override { forget(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // With 6 columns and 5 shown rows there are (5 + 1) * 6 = 36 children, numbered 0 to 35.
    int childCount() const override { return (shownRows(view()) + headerRows) * columnsOf(view()); }
    QAccessibleInterface* child(int number) const override {
        const int columns = columnsOf(view());
        if (number < 0 || columns == 0 || number >= childCount()) return nullptr;
        // A number gives the same object until forget(); indexOfChild finds header cells by that
        // identity.
        if (const auto kept = cells_.find(number); kept != cells_.end()) {
            return QAccessible::accessibleInterface(kept->second);
        }
        // With 6 columns, number 14 is row 14 / 6 - 1 = 1 and column 2, while number 3 gives row
        // -1, the header.
        const int row = number / columns - headerRows;
        const int column = number % columns;
        QAccessibleInterface* made = nullptr;
        if (row < 0) {
            made = new HeaderCell(view(), column);
        } else {
            // The number is below childCount(), so the row exists and has a sibling in this
            // column.
            made = new RowCell(view(), shownIndex(view(), row).siblingAtColumn(column));
        }
        cells_.emplace(number, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this) return -1;
        if (child->role() == QAccessible::ColumnHeader) {
            // A header cell offers no cell interface to ask for its column, so it is looked up
            // among the kept ones.
            for (const auto& [number, id] : cells_) {
                if (QAccessible::accessibleInterface(id) == child) return number;
            }
            return -1;
        }
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell || cell->rowIndex() < 0) return -1;
        // Worked out from where the row is shown now; an item whose group has closed was turned
        // away above.
        return (cell->rowIndex() + headerRows) * columnsOf(view()) + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QHeaderView& header = *view().header();
        const QPoint inHeader = header.viewport()->mapFromGlobal(QPoint(x, y));
        // The header is a widget of its own, so it is tried before the rows; beside its sections
        // logicalIndexAt gives -1.
        if (header.isVisible() && header.viewport()->rect().contains(inHeader)) {
            const int column = header.logicalIndexAt(inHeader);
            return column < 0 ? nullptr : child(column);
        }
        const QModelIndex index = view().indexAt(view().viewport()->mapFromGlobal(QPoint(x, y)));
        return cellOf(index);
    }
    QAccessibleInterface* focusChild() const override {
        return view().hasFocus() ? cellOf(view().currentIndex()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // A column out of range would run into another row's numbers. A row past the end is left
        // to child().
        if (row < 0 || column < 0 || column >= columnsOf(view())) return nullptr;
        return child((row + headerRows) * columnsOf(view()) + column);
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        // Selected items of closed groups have no shown cell and are left out, as in
        // selectedRows().
        for (const QModelIndex& index : view().selectionModel()->selectedIndexes()) {
            if (QAccessibleInterface* cell = cellOf(index)) cells.push_back(cell);
        }
        return cells;
    }
    QString columnDescription(int column) const override { return headerText(view(), column); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return columnsOf(view()); }
    int rowCount() const override { return shownRows(view()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        for (const QModelIndex& index : view().selectionModel()->selectedRows()) {
            if (const int row = shownRow(view(), index); row >= 0) rows.push_back(row);
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        // The selection model counts rows within a parent, so the shown row is turned into an
        // index first.
        const QModelIndex index = shownIndex(view(), row);
        return index.isValid() && view().selectionModel()->isRowSelected(index.row(), index.parent());
    }
    bool selectRow(int row) override { return selectRowAs(row, QItemSelectionModel::ClearAndSelect); }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return selectRowAs(row, QItemSelectionModel::Deselect); }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // The model's own signals may have dropped the cells already; doing it again on an empty
        // map changes nothing.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) forget();
    }

private:
    QTreeView& view() const { return static_cast<QTreeView&>(*widget()); }

    QAccessibleInterface* cellOf(const QModelIndex& index) const {
        // Without the check, row -1 would work out to (-1 + 1) * columns + column, a header cell.
        const int row = shownRow(view(), index);
        return row < 0 ? nullptr : child((row + headerRows) * columnsOf(view()) + index.column());
    }

    bool selectRowAs(int row, QItemSelectionModel::SelectionFlag how) {
        const QModelIndex index = shownIndex(view(), row);
        if (!index.isValid() || view().selectionMode() == QAbstractItemView::NoSelection) return false;
        // Rows widens the one index to its full row. The current cell stays where it is, unlike in
        // RowCell's focus action.
        view().selectionModel()->select(index, how | QItemSelectionModel::Rows);
        return true;
    }

    void forget() const {
        // Deleting destroys the cells, so pointers got from child() are dead after this.
        for (const auto& [number, id] : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    void tellCheckedChanges() const {
        for (const auto& [number, id] : cells_) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
            // Numbers from headerRows * columns on were made as RowCells, which the cast relies
            // on. A cell nobody asked for is not kept and tells nothing.
            if (cell && number >= headerRows * columnsOf(view())) static_cast<RowCell*>(cell)->tellCheckedChange();
        }
    }

    // The connections to the model and the view end with the interface.
    std::unique_ptr<QObject> watcher_;
    mutable std::unordered_map<int, QAccessible::Id> cells_;
};

// Null lets Qt go on to its other factories. A view without a model is turned away as well, since
// TableAccessible connects to the model at once.
QAccessibleInterface* candidateTables(const QString& className, QObject* object) {
    auto* view = qobject_cast<QTreeView*>(object);
    if (className != QLatin1String("qm::CandidateTable") || !view || !view->model()) return nullptr;
    return new TableAccessible(*view);
}

}  // namespace

void installCandidateTableAccessible() {
    // A function's static is initialised once, so repeated calls install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(candidateTables);
        return true;
    }();
    (void)installed;
}

}  // namespace qm
