#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTimer>

#include "app/model/CheckboxMark.h"
#include "app/model/GroupTally.h"
#include "app/model/ReviewGroup.h"
#include "app/model/RowOrder.h"
#include "app/model/TableRowValue.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"

namespace qm {

class AppModel;

// The review table's rows over the application model: one group row per source with shown
// candidates, in source order, and under it the source's candidates in the table's sort order.
// It keeps only the sort state and the rows' ids; every cell reads the model when it is asked,
// so a row whose candidate has gone shows empty cells until the rows are brought up to date.
//
// A scan's batches bring the rows up to date at most ten times a second. While candidates only
// come and move, the rows change in place: new groups and items are inserted and a group whose
// order changed is laid out again, so the view keeps its open groups, current row and scroll
// without a reset. A row that goes, and another language, reset the rows.
// When the model says which candidates its changes added or replaced, only those are placed:
// each row keeps its sort key and each group its figures as sums, so a batch costs about its
// own size rather than that of the whole review.
// The selection, the scan state and the brake only refresh the group rows' figures and repaint.
class CandidateTableModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { selection, name, itemClass, owner, size, status };
    static constexpr int columns = 6;
    // The id of the row (the value AppModel::focused takes), as a QString.
    static constexpr int rowIDRole = Qt::UserRole + 1;
    // Shortest time between two rebuilds for a scan's batches.
    static constexpr int rebuildIntervalMs = 100;

    // The sort state; a new table starts at size, largest first.
    struct Sort {
        RowOrder::Key key = RowOrder::Key::size;
        bool ascending = false;
        bool operator==(const Sort&) const = default;
    };

    // The checkbox column of an item row: a checkbox, or the symbol saying why there is none.
    struct SelectionCell {
        enum class Look { none, checkbox, brake, unavailable };
        Look look = Look::none;
        CheckboxMark mark = CheckboxMark::off;
        std::string symbol;
        LocalizedMessage help;
        // Only a brake's symbol reads its reason to accessibility.
        bool readsHelp = false;
    };

    // What a group row shows, worked out once per change of the model.
    struct GroupFigures {
        std::optional<CheckboxMark> mark;
        std::int64_t itemCount = 0;
        // The group row's size key: what its items would give back.
        std::uint64_t eligibleBytes = 0;
        std::string sizeText;
        std::optional<LocalizedMessage> sizeHelp;
        enum class Activity { none, scanning, paused };
        Activity activity = Activity::none;
        // The recommended, selectable, unselected items the link would add; 0: no link.
        std::int64_t recommendedToAdd = 0;
        // The status text shown when there is no link, with its help.
        std::optional<LocalizedMessage> note;
        std::optional<LocalizedMessage> noteHelp;
    };

    explicit CandidateTableModel(AppModel& model, QObject* parent = nullptr);

    AppModel& appModel() const { return model_; }
    const Sort& sort() const { return sort_; }
    // Qt's own sort(column, order) stays callable beside the accessor above.
    using QAbstractItemModel::sort;
    void setSort(Sort sort);

    // Brings the rows up to date with the model now (a pending throttled rebuild is dropped).
    void rebuild();

    // Row lookup.
    bool isGroupRow(const QModelIndex& index) const;
    TableRowValue rowValue(const QModelIndex& index) const;
    // The index of the row with this id (column 0), invalid when none has it.
    QModelIndex indexOfRow(const std::string& id) const;
    // The row's candidate in the model's results; null for a group row or a candidate gone.
    const Candidate* candidate(const QModelIndex& index) const;
    // The group's figures for a group row; null for an item row.
    const GroupFigures* groupFigures(const QModelIndex& index) const;
    const LocalizedMessage* groupTitle(const QModelIndex& index) const;
    const ProviderID* groupSource(const QModelIndex& index) const;
    // The group of a group row with its current candidates, as the model's actions take it.
    ReviewGroup reviewGroup(const QModelIndex& index) const;

    // Cells of an item row.
    SelectionCell selectionCell(const Candidate& candidate) const;
    bool isStale(const Candidate& candidate) const;
    // The SF Symbol name of the candidate's kind.
    static std::string candidateSymbol(const Candidate& candidate);

    // Actions.
    // The row's checkbox: an item toggles; a group selects every selectable item unless all of
    // them are selected, which deselects every item of the group. Nothing without a checkbox.
    void clickCheckbox(const QModelIndex& index);
    // The group row's "Select recommended" link.
    void selectRecommended(const QModelIndex& index);

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A row's checkbox is a checkable cell to assistive technology; setting its state clicks it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Before and after the rows are brought up to date, so a view can keep its place.
    void aboutToRebuild();
    void rebuilt();

private:
    // An item row: its candidate and where its key puts it under the sort state.
    struct Row {
        CandidateID id;
        // The candidate in the results as the rows were last brought up to date. Valid while no
        // change waits (a change that only adds or replaces keeps the others' places in the
        // results); cells look candidates up by id instead.
        const Candidate* candidate;
        RowOrder::ItemKey key;
        // Whether its selection cell shows a checkbox, as the rows were last brought up to date
        // or the live figures counted: the row's flags read it and ask nothing of the model, since
        // a view lays out every row with them.
        bool checkbox;
    };
    // A group row and its items. Item rows point to their group (QModelIndex::internalPointer),
    // which keeps its address while the group is shown.
    struct GroupRows {
        std::string id;
        ProviderID source;
        LocalizedMessage title;
        std::vector<Row> items;
        GroupTally tally;
        GroupFigures figures;
    };
    using Groups = std::vector<std::unique_ptr<GroupRows>>;

    enum class Rows { inPlaceWhenPossible, sorted, reset };

    void followResults();
    void scheduleRebuild();
    // Brings every row up to date from the model's groups.
    void rebuildAll();
    void bringUpToDate(Rows how);
    // Where the candidates the model's last changes added or replaced go, by source: the shown
    // group (or the title of a new one), the candidates that come into it and the positions of
    // its rows they replace.
    struct Placing {
        GroupRows* group = nullptr;
        std::optional<LocalizedMessage> newGroupTitle{};
        std::vector<const Candidate*> entering{};
        std::vector<std::size_t> replaced{};
    };
    using Placement = std::map<ProviderID, Placing>;
    // Plans placing them without changing a row; none when one of them leaves its group or the
    // table, which takes a full rebuild.
    std::optional<Placement> planPlacement(std::vector<CandidateID> touched) const;
    // Places them as planned: new groups and rows inserted, the rows replaced given their new
    // keys, each group ordered again and its figures counted.
    void applyPlacement(const Placement& placement);
    // Orders every group's items again under a new sort state, while no change waits.
    void sortInPlace();
    void refreshFigures();
    // Where the rows' candidates are found: through each row's pointer while no change waits, else
    // looked up by id.
    enum class RowCandidates { asPlaced, lookedUp };
    // The group's sums over its rows, and each row's checkbox.
    void tally(GroupRows& group, RowCandidates where) const;
    // Only the live figures (what can be selected, what is) and each row's checkbox.
    void countLive(GroupRows& group, RowCandidates where) const;
    enum class Sums { all, live };
    void countRows(GroupRows& group, RowCandidates where, Sums sums) const;
    // An item row's checkbox shows when the item is selected or may be.
    bool showsCheckbox(const Candidate& candidate, const std::function<bool(const Candidate&)>& canSelect) const;
    GroupFigures figuresOf(const GroupTally& tally, const ProviderID& source) const;
    // The candidates of the group's rows in the results (rows whose candidate went are left out).
    std::vector<const Candidate*> candidatesOf(const GroupRows& group) const;
    // The rows the model's groups make under the table's sort state.
    Groups rowsOf(std::vector<ReviewGroup> groups) const;
    // Changes the rows into `next` in place when that only adds rows and moves them within their
    // groups; false, changing nothing, when it takes a reset.
    bool growInto(Groups& next);
    // Lays the group's items out in `order` (positions of its items now, in their new order),
    // moving the indexes views hold.
    void reorder(GroupRows& group, int row, const std::vector<std::size_t>& order);
    // The positions of the group's items in the order their keys give, ties kept in place;
    // only items from `unsortedFrom` on are out of order.
    std::vector<std::size_t> sortedOrder(const GroupRows& group, std::size_t unsortedFrom) const;
    // The position of the candidate's row in the group; none when the group has no row of it.
    static std::optional<std::size_t> positionIn(const GroupRows& group, const CandidateID& id);
    // Where a new group of this source goes among the shown ones, in source order.
    int groupPosition(const ProviderID& source) const;
    void indexShown();
    const GroupRows* groupOf(const QModelIndex& index) const;
    const GroupRows* itemGroup(const QModelIndex& index) const;
    int rowOf(const GroupRows* group) const;
    QString cellText(const QModelIndex& index) const;
    QString cellHelp(const QModelIndex& index) const;
    QString accessibleText(const QModelIndex& index) const;
    // The mark of the row's checkbox when its selection cell shows one.
    std::optional<CheckboxMark> checkboxMark(const QModelIndex& index) const;

    AppModel& model_;
    Sort sort_;
    Groups groups_;
    // The group of every item row, by the hash of its candidate's id (a copy of every id would
    // cost more than the rows): a hash is found in its group before it is acted on.
    std::unordered_map<std::size_t, const GroupRows*> shown_;
    // The candidates the model's changes added or replaced since the rows were brought up to
    // date; none when a change did more, or the filter, the search or the language changed.
    std::optional<std::vector<CandidateID>> touched_ = std::vector<CandidateID>{};
    QTimer rebuildTimer_;
    QElapsedTimer sinceRebuild_;
};

}  // namespace qm
