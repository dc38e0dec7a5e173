/*
 * Shows the scan's candidates as a tree of groups in six columns and keeps it in step with the
 * application model in both directions. Expansion and focus flow from the model through
 * applyExpansion() and showFocused(), and from the person through storeExpansion() and
 * selectionChanged(); following_ is set during the first kind so that it is not written back as
 * the second. Around each rebuild of the table model, keepPlace() notes the scroll position and
 * restorePlace() brings back expansion, focus and position, in that order. Column widths depend on
 * the language and the room, and fitColumns() works them out again when either changes.
 */
#include "app/ui/review/CandidateTable.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/CurrentRowFocus.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/RowMenu.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/review/CandidateRowDelegate.h"
#include "app/ui/review/CandidateTableAccessible.h"
#include "app/ui/review/CandidateTableModel.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

struct ColumnWidth {
    int minimum;
    int ideal;
};
// Indexed by the model's column number, so the entries must keep the order and number of its
// columns.
constexpr ColumnWidth columnWidths[] = {{40, 44}, {200, 270}, {110, 124}, {70, 110}, {70, 82}, {120, 190}};
// How narrow a person may drag the Name column: its names and paths elide.
constexpr int nameFloor = 100;

ColumnWidth widthOf(int column, const Localizer& localizer) {
    const ColumnWidth width = columnWidths[column];
    // A class badge, a size and a group's status are never cut: the column holds the widest one
    // of the chosen language.
    int widest = 0;
    if (column == CandidateTableModel::itemClass) widest = CandidateRowDelegate::widestClassCell(localizer);
    if (column == CandidateTableModel::size) widest = CandidateRowDelegate::widestSizeCell();
    if (column == CandidateTableModel::status) widest = CandidateRowDelegate::widestGroupStatusCell(localizer);
    // A wide text raises both limits. With the entry {110, 124}, a widest badge of 115 gives {115,
    // 124}, and one of 130 gives {130, 130}, which leaves the column no slack to give up.
    return {std::max(width.minimum, widest), std::max(width.ideal, widest)};
}

// How narrow a person may drag the column.
int leastWidth(int column, const Localizer& localizer) {
    // The lower floor for Name holds only for dragging: fitColumns() and minimumSizeHint() use its
    // minimum of 200, so the next resize of the table widens a Name column dragged below that.
    return column == CandidateTableModel::name ? nameFloor : widthOf(column, localizer).minimum;
}

}  // namespace

CandidateTable::CandidateTable(AppModel& model, QWidget* parent)
    : QTreeView(parent),
      model_(model),
      tableModel_(new CandidateTableModel(model, this)),
      delegate_(new CandidateRowDelegate(*tableModel_, this)),
      actions_(std::make_unique<DesktopPathActions>()),
      noMatch_(screenText(Theme::bodyFont(), Theme::inkSecondary())) {
    installCandidateTableAccessible();
    // As a child of the viewport the message lies over the empty row area; no layout manages it
    // there, so resizeEvent() places it.
    noMatch_->setParent(viewport());
    setModel(tableModel_);
    new CurrentRowFocus(*this);
    setItemDelegate(delegate_);
    // The delegate draws the disclosure chevron in the name column, so checkboxes line up.
    setRootIsDecorated(false);
    setIndentation(0);
    // Qt then measures one row and uses its height for the rest, so the delegate must give group
    // and item rows the same height.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The whole current row is drawn again when the current row moves: its focus ring spans it.
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    QHeaderView* columns = header();
    // Stretching is left to the Status column's resize mode, which fitColumns() can switch off
    // when room runs out.
    columns->setStretchLastSection(false);
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    // The header has a single minimum for all its columns, so this is the smallest one; the
    // handler of sectionResized below enforces the larger ones.
    columns->setMinimumSectionSize(columnWidths[0].minimum);
    for (int column = 0; column < CandidateTableModel::columns; ++column) {
        columns->resizeSection(column, widthOf(column, model_.localizer()).ideal);
    }
    columns->setSectionResizeMode(CandidateTableModel::selection, QHeaderView::Fixed);
    columns->setSectionResizeMode(CandidateTableModel::status, QHeaderView::Stretch);
    connect(columns, &QHeaderView::sectionClicked, this, &CandidateTable::sortBy);
    connect(columns, &QHeaderView::sectionResized, this, [this, columns](int column, int, int width) {
        const int minimum = leastWidth(column, model_.localizer());
        // Puts a column dragged too narrow back at its limit: Name dragged to 80 returns to 100.
        // The inner resize emits the signal again, now with the minimum itself, and so ends there.
        // Fixed and stretched columns are sized by the header and left alone.
        if (width < minimum && columns->sectionResizeMode(column) == QHeaderView::Interactive) {
            columns->resizeSection(column, minimum);
        }
    });
    showSortIndicator();

    connect(tableModel_, &CandidateTableModel::aboutToRebuild, this, &CandidateTable::keepPlace);
    connect(tableModel_, &CandidateTableModel::rebuilt, this, &CandidateTable::restorePlace);
    noMatch_->setAlignment(Qt::AlignCenter);
    noMatch_->hide();
    const auto name = [this] {
        setAccessibleName(model_.localizer().qtext(L::roomfind::tableA11y()));
        noMatch_->setText(model_.localizer().qtext(L::roomfind::searchNoMatch()));
        // Badge and status texts change length with the language, so the columns are fitted again,
        // and updateGeometry() makes the surrounding layout ask for the new minimum size.
        fitColumns();
        updateGeometry();
    };
    connect(&model_.localizer(), &Localizer::choiceChanged, this, name);
    name();
    connect(&model_, &AppModel::expansionChanged, this, &CandidateTable::applyExpansion);
    connect(&model_, &AppModel::focusedChanged, this, &CandidateTable::showFocused);
    // These signals also come when the code itself opens or closes a group; storeExpansion() tells
    // the two apart by following_.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { storeExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { storeExpansion(index, false); });
    connect(delegate_, &CandidateRowDelegate::toggleRequested, this,
            [this](const QModelIndex& index) { setExpanded(index, !isExpanded(index)); });
    // No place has been kept yet, so this first call applies expansion and focus without
    // scrolling.
    restorePlace();
}

CandidateTable::~CandidateTable() = default;

// Takes ownership and destroys the previous actions. The context menu dereferences the pointer
// without a check, so it must not be null.
void CandidateTable::setPathActions(std::unique_ptr<PathActions> actions) { actions_ = std::move(actions); }

void CandidateTable::keepPlace() {
    const QModelIndex top = indexAt(QPoint(0, 0));
    Place place;
    place.scrollValue = verticalScrollBar()->value();
    if (top.isValid()) {
        // The row's id is kept because an index does not survive the rebuild.
        place.topRow = tableModel_->rowValue(top).id;
        // Zero or negative: a top row with its first 15 pixels scrolled out of view gives -15.
        place.offset = visualRect(top).top();
    }
    place_ = place;
}

void CandidateTable::restorePlace() {
    following_ = true;
    // The message needs candidates that are all hidden; with no results at all the table just
    // stays empty.
    noMatch_->setVisible(tableModel_->rowCount() == 0 && !model_.results().candidates.empty());
    // Expansion comes first because it decides where rows lie, and scrolling last because making a
    // row current can scroll the view.
    applyExpansion();
    // A focused row the rebuild no longer lists (a search hides it) is no longer explained.
    if (const auto& focused = model_.focused(); focused && !tableModel_->indexOfRow(*focused).isValid()) {
        model_.setFocused(std::nullopt);
    }
    showFocused();
    if (place_) {
        const QModelIndex top = place_->topRow.empty() ? QModelIndex() : tableModel_->indexOfRow(place_->topRow);
        // The former top row may be gone, or sit in a closed group where it has no rectangle; the
        // old scroll value is then the nearest guess.
        if (top.isValid() && visualRect(top).isValid()) {
            scrollTo(top, QAbstractItemView::PositionAtTop);
            // With the row at the very top, subtracting an offset of -15 scrolls 15 further and
            // hides the same part of it as before.
            verticalScrollBar()->setValue(verticalScrollBar()->value() - place_->offset);
        } else {
            verticalScrollBar()->setValue(place_->scrollValue);
        }
        place_.reset();
    }
    following_ = false;
}

void CandidateTable::applyExpansion() {
    // The earlier value is put back instead of false, since restorePlace() calls this with the
    // flag already set and needs it to stay set for its later steps.
    const bool wasFollowing = following_;
    following_ = true;
    const GroupExpansion& expansion = model_.expansion();
    for (int row = 0; row < tableModel_->rowCount(); ++row) {
        const QModelIndex group = tableModel_->index(row, 0);
        const bool open = expansion.isExpanded(tableModel_->rowValue(group).id);
        if (isExpanded(group) != open) setExpanded(group, open);
    }
    following_ = wasFollowing;
}

void CandidateTable::showFocused() {
    const bool wasFollowing = following_;
    following_ = true;
    const auto& focused = model_.focused();
    const QModelIndex row = focused ? tableModel_->indexOfRow(*focused) : QModelIndex();
    // The current index may lie in another column, so rows are compared by their first cell. A row
    // that is already current is left alone, while a missing one clears the selection even if
    // nothing is current.
    if (row != currentIndex().siblingAtColumn(0) || !row.isValid()) {
        if (row.isValid()) {
            selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selectionModel()->clear();
        }
    }
    following_ = wasFollowing;
}

void CandidateTable::storeExpansion(const QModelIndex& index, bool expanded) {
    if (following_) return;
    // Changes one group in a copy and hands the whole set back. Should the model answer with
    // expansionChanged, applyExpansion() finds this group already as wanted and does nothing to
    // it.
    GroupExpansion expansion = model_.expansion();
    expansion.set(tableModel_->rowValue(index).id, expanded);
    model_.setExpansion(std::move(expansion));
}

// Only a selection moves the focus: Qt also makes a row current on its own (the first row when
// the table takes the keyboard focus), and the inspector would explain a row nobody chose.
void CandidateTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // A selection that merely becomes empty leaves the model's focus as it is. Whole rows are
    // selected one at a time, so the first index stands for the row.
    if (following_ || selected.isEmpty()) return;
    model_.setFocused(tableModel_->rowValue(selected.indexes().front()).id);
}

void CandidateTable::sortBy(int column) {
    using Sort = CandidateTableModel::Sort;
    const Sort& sort = tableModel_->sort();
    const auto key = column == CandidateTableModel::name ? RowOrder::Key::name : RowOrder::Key::size;
    if (column != CandidateTableModel::name && column != CandidateTableModel::size) {
        // The header has already moved its arrow to the clicked column by now; a column that
        // cannot be sorted by has to give it back.
        showSortIndicator();
        return;
    }
    // The same column again flips its direction; another starts names A to Z and sizes largest first.
    tableModel_->setSort(sort.key == key ? Sort{key, !sort.ascending} : Sort{key, key == RowOrder::Key::name});
    showSortIndicator();
}

void CandidateTable::showSortIndicator() {
    const auto& sort = tableModel_->sort();
    header()->setSortIndicator(sort.key == RowOrder::Key::name ? CandidateTableModel::name : CandidateTableModel::size,
                               sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CandidateTable::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    noMatch_->setGeometry(viewport()->rect().adjusted(24, 24, -24, -24));
    // Runs after the base class has handled the resize, and measures the viewport, not the whole
    // widget.
    fitColumns();
}

QSize CandidateTable::minimumSizeHint() const {
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // Adds up the widths at which fitColumns() still lets Status stretch. With the table's own
    // numbers that is 44 + 200 + 110 + 70 + 70 + 120 = 614, plus frame and scroll bar; wide texts
    // raise it.
    for (int column = 0; column < CandidateTableModel::columns; ++column) {
        width += header()->sectionResizeMode(column) == QHeaderView::Fixed
                     ? header()->sectionSize(column)
                     : widthOf(column, model_.localizer()).minimum;
    }
    return {width, QTreeView::minimumSizeHint().height()};
}

void CandidateTable::fitColumns() {
    // Narrower than the ideal widths, every column gives up the same share of its slack down to
    // its minimum, so Size and Status stay in view; narrower still, no column gives up its
    // minimum (a name is then cut no shorter than 200): Status stops stretching and the table
    // scrolls sideways.
    const Localizer& localizer = model_.localizer();
    int room = viewport()->width();
    int ideal = 0;
    int minimum = 0;
    for (int column = 0; column < CandidateTableModel::columns; ++column) {
        if (header()->sectionResizeMode(column) == QHeaderView::Fixed) {
            // A fixed column has no slack, so its width leaves the room and it counts in neither
            // sum.
            room -= header()->sectionSize(column);
            continue;
        }
        ideal += widthOf(column, localizer).ideal;
        minimum += widthOf(column, localizer).minimum;
    }
    // Must come before the resizing loop, which touches interactive columns only: that is how
    // Status gets its minimum width when it no longer stretches.
    header()->setSectionResizeMode(CandidateTableModel::status,
                                   room < minimum ? QHeaderView::Interactive : QHeaderView::Stretch);
    // With the table's own numbers the minimum is 570 and the ideal 776, so a room of 673 gives a
    // share of 0.5: Name becomes 235, the class column 117, and Status stretches over the 155
    // left. The divisor stays above zero because Name always has 70 of slack.
    const double share = std::clamp(static_cast<double>(room - minimum) / (ideal - minimum), 0.0, 1.0);
    for (int column = 0; column < CandidateTableModel::columns; ++column) {
        if (header()->sectionResizeMode(column) != QHeaderView::Interactive) continue;
        const ColumnWidth width = widthOf(column, localizer);
        header()->resizeSection(column, width.minimum + static_cast<int>(share * (width.ideal - width.minimum)));
    }
}

void CandidateTable::keyPressEvent(QKeyEvent* event) {
    // Space with a modifier, or with no current row, goes on to QTreeView's own handling.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        tableModel_->clickCheckbox(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CandidateTable::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const Candidate* candidate = tableModel_->candidate(index);
    // An index without a candidate behind it gets no menu.
    if (!candidate) return;
    // popup() returns while the menu is still open, so the menu is held in a member and not in a
    // local variable.
    menu_ = RowMenu::build(model_, *actions_, *candidate, this);
    if (menu_) menu_->popup(event->globalPos());
}

}  // namespace qm
