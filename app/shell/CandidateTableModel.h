#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTimer>

#include "app/model/CheckboxMark.h"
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
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Before and after the rows are brought up to date, so a view can keep its place.
    void aboutToRebuild();
    void rebuilt();

private:
    // A group row and its items. Item rows point to their group (QModelIndex::internalPointer),
    // which keeps its address while the group is shown.
    struct GroupRows {
        std::string id;
        ProviderID source;
        LocalizedMessage title;
        std::vector<CandidateID> items;
        GroupFigures figures;
    };
    using Groups = std::vector<std::unique_ptr<GroupRows>>;

    enum class Rows { inPlaceWhenPossible, reset };

    void scheduleRebuild();
    void bringUpToDate(Rows how);
    void refreshFigures();
    GroupFigures figuresOf(const ReviewGroup& group) const;
    // What changes with the selection, the scan state and what may be selected now.
    void refreshLiveFigures(GroupFigures& figures, const std::vector<const Candidate*>& items) const;
    // The rows the model's groups make under the table's sort order.
    Groups rowsOf(std::vector<ReviewGroup> groups) const;
    // Changes the rows into `next` in place when that only adds rows and moves them within their
    // groups; false, changing nothing, when it takes a reset.
    bool growInto(Groups& next);
    // Lays the group's items out in `order` (the same ids), moving the indexes views hold.
    void reorder(GroupRows& group, int row, std::vector<CandidateID> order);
    const GroupRows* groupOf(const QModelIndex& index) const;
    const GroupRows* itemGroup(const QModelIndex& index) const;
    int rowOf(const GroupRows* group) const;
    QString cellText(const QModelIndex& index) const;
    QString cellHelp(const QModelIndex& index) const;
    QString accessibleText(const QModelIndex& index) const;

    AppModel& model_;
    Sort sort_;
    Groups groups_;
    QTimer rebuildTimer_;
    QElapsedTimer sinceRebuild_;
};

}  // namespace qm
