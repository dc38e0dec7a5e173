/*
 * Presents the model's review groups as a two-level tree, items under their group, and keeps it in
 * step while results arrive. The tree stores ids and group figures; candidates are looked up in
 * the model's results when a cell is read. Changed results, filter, search or sort lead to a
 * rebuild that grows the shown rows in place when it can and resets otherwise, while selection,
 * scan state and brake changes only refresh figures. An item's index carries a pointer to its
 * GroupRows and a group's index carries null, which is how the two are told apart.
 */
#include "app/shell/CandidateTableModel.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include "app/kit/ClassStyle.h"
#include "app/kit/ReviewCheckbox.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/RowStatus.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/model/ScanScope.h"

namespace qm {

namespace {

const std::string emDash = "\u2014";

bool isInformation(const Candidate& candidate) {
    return std::holds_alternative<CandidateKind::Information>(candidate.kind.value);
}

bool isAdvancedReviewSource(const ProviderID& source) { return ScanScope::advancedReviewProviders().contains(source); }

}  // namespace

// Result changes go through the throttle in scheduleRebuild, filter and search changes rebuild at
// once, and the signals that leave the set of rows alone only refresh figures. The closing rebuild
// fills the rows before the constructor returns.
CandidateTableModel::CandidateTableModel(AppModel& model, QObject* parent) : QAbstractItemModel(parent), model_(model) {
    rebuildTimer_.setSingleShot(true);
    connect(&rebuildTimer_, &QTimer::timeout, this, &CandidateTableModel::rebuild);
    connect(&model_, &AppModel::resultsChanged, this, &CandidateTableModel::scheduleRebuild);
    for (auto signal : {&AppModel::filterChanged, &AppModel::searchChanged}) {
        connect(&model_, signal, this, &CandidateTableModel::rebuild);
    }
    // Another language renames the columns too, which only a reset tells the header.
    connect(&model_.localizer(), &Localizer::choiceChanged, this, [this] { bringUpToDate(Rows::reset); });
    for (auto signal : {&AppModel::selectionChanged, &AppModel::scanStateChanged, &AppModel::settingsProblemChanged,
                        &AppModel::exclusionProblemChanged, &AppModel::cleanupBrakeChanged}) {
        connect(&model_, signal, this, &CandidateTableModel::refreshFigures);
    }
    rebuild();
}

// Choosing the sort already in force does nothing. A new order of items inside unchanged groups is
// applied in place by growInto; a new order of the groups themselves takes a reset.
void CandidateTableModel::setSort(Sort sort) {
    if (sort == sort_) return;
    sort_ = sort;
    rebuild();
}

// Spaces out the rebuilds that result changes ask for. If the interval has passed since the last
// rebuild, it runs at once; otherwise the timer gets the time left, so 30 ms after a rebuild it
// waits the interval less 30 ms. Calls made while the timer runs are dropped and do not push it
// back, because the coming rebuild reads the results as they are then.
void CandidateTableModel::scheduleRebuild() {
    if (rebuildTimer_.isActive()) return;
    const qint64 waited = sinceRebuild_.isValid() ? sinceRebuild_.elapsed() : rebuildIntervalMs;
    if (waited >= rebuildIntervalMs) {
        rebuild();
    } else {
        rebuildTimer_.start(static_cast<int>(rebuildIntervalMs - waited));
    }
}

void CandidateTableModel::rebuild() { bringUpToDate(Rows::inPlaceWhenPossible); }

void CandidateTableModel::bringUpToDate(Rows how) {
    // This rebuild covers any that was pending, and the interval to the next one counts from here.
    rebuildTimer_.stop();
    sinceRebuild_.start();
    Groups next = rowsOf(model_.groups(sort_.key, sort_.ascending));
    // Listeners still find the old rows at this signal and the new ones at rebuilt, whichever way
    // the change is made.
    emit aboutToRebuild();
    // When growInto refuses, it has changed neither the shown rows nor next, so next can still be
    // moved in whole.
    if (how == Rows::reset || !growInto(next)) {
        beginResetModel();
        groups_ = std::move(next);
        endResetModel();
    }
    emit rebuilt();
}

// Keeps the ids and not the Candidate pointers, which lead into results that may change between
// rebuilds. Each GroupRows is allocated on its own, so its address, which item indexes carry,
// stays the same when groups_ grows or shifts.
CandidateTableModel::Groups CandidateTableModel::rowsOf(std::vector<ReviewGroup> groups) const {
    Groups rows;
    rows.reserve(groups.size());
    for (ReviewGroup& group : groups) {
        // A second group of the same id would make its rows unreachable by id: the first stays.
        const bool seen =
            std::any_of(rows.begin(), rows.end(), [&group](const auto& row) { return row->id == group.id; });
        if (seen) continue;
        std::vector<CandidateID> ids;
        ids.reserve(group.items.size());
        for (const Candidate* item : group.items) ids.push_back(item->id);
        rows.push_back(std::make_unique<GroupRows>(
            GroupRows{group.id, group.provider, group.title, std::move(ids), figuresOf(group)}));
    }
    return rows;
}

// Works in two passes. The first only reads: the shown groups must appear in next in the same
// order, and none may have lost an item. The second applies the changes. Shown A[1,2], C[5] and
// next A[2,3,1], B[9], C[5], it appends 3 to A, reorders A, inserts B at row 1 and refreshes C.
// Shown A, B against next B, A finds one match of two and returns false.
bool CandidateTableModel::growInto(Groups& next) {
    // What each shown group gains, in the order of its next rows; a group or row that would go
    // takes a reset.
    std::vector<std::vector<CandidateID>> gained(groups_.size());
    std::size_t kept = 0;
    for (const auto& group : next) {
        if (kept == groups_.size() || groups_[kept]->id != group->id) continue;
        // The views point into ids held by groups_, which this pass leaves untouched. Looking ids
        // up in a set avoids searching the shown items again for every next item.
        std::unordered_set<std::string_view> shown;
        shown.reserve(groups_[kept]->items.size());
        for (const CandidateID& item : groups_[kept]->items) shown.insert(item.rawValue);
        std::size_t still = 0;
        for (const CandidateID& item : group->items) {
            if (shown.contains(item.rawValue)) {
                ++still;
            } else {
                gained[kept].push_back(item);
            }
        }
        // Fewer hits than shown ids means that an item has gone.
        if (still != shown.size()) return false;
        ++kept;
    }
    if (kept != groups_.size()) return false;

    // From here the rows change and there is no way back to a refusal. kept counts the shown
    // groups passed and indexes gained, while position counts rows; they drift apart by one at
    // each inserted group.
    kept = 0;
    for (std::size_t position = 0; position < next.size(); ++position) {
        const int row = static_cast<int>(position);
        // groups_ already matches next above this position, so another id here means a new group
        // that belongs at this very row.
        if (position == groups_.size() || groups_[position]->id != next[position]->id) {
            beginInsertRows({}, row, row);
            groups_.insert(groups_.begin() + row, std::move(next[position]));
            endInsertRows();
            continue;
        }
        GroupRows& group = *groups_[position];
        // New items go to the end in a single insert and reach their places in the reorder below.
        // Without the test, a group that gained nothing would announce an insert whose last row
        // lies before its first.
        if (!gained[kept].empty()) {
            const int first = static_cast<int>(group.items.size());
            beginInsertRows(index(row, 0), first, first + static_cast<int>(gained[kept].size()) - 1);
            std::move(gained[kept].begin(), gained[kept].end(), std::back_inserter(group.items));
            endInsertRows();
        }
        ++kept;
        if (group.items != next[position]->items) reorder(group, row, std::move(next[position]->items));
        group.figures = std::move(next[position]->figures);
        const int count = static_cast<int>(group.items.size());
        // Sizes and states may have changed in rows that did not move. The items are announced
        // separately because a dataChanged range covers rows of one parent.
        emit dataChanged(index(row, 0), index(row, columns - 1));
        if (count > 0) emit dataChanged(index(0, 0, index(row, 0)), index(count - 1, columns - 1, index(row, 0)));
    }
    return true;
}

// Expects order to hold exactly the ids of group.items; growInto has checked for lost items and
// appended the new ones before it calls this.
void CandidateTableModel::reorder(GroupRows& group, int row, std::vector<CandidateID> order) {
    const QPersistentModelIndex parent(index(row, 0));
    emit layoutAboutToBeChanged({parent}, QAbstractItemModel::VerticalSortHint);
    // Only the few indexes a view holds on to (its current row, selection, hover) move with their
    // rows; each is found in the new order by its id.
    QModelIndexList from;
    QModelIndexList to;
    // Read after layoutAboutToBeChanged, since a view may create persistent indexes in answer to
    // that signal. Group rows carry null and other groups' items another address, so both are
    // skipped. When items 1, 2, 3 become 2, 3, 1, an index held on row 0 moves to row 2.
    for (const QModelIndex& held : persistentIndexList()) {
        if (held.internalPointer() != &group) continue;
        const CandidateID& id = group.items[static_cast<std::size_t>(held.row())];
        const auto moved = std::find(order.begin(), order.end(), id);
        from.push_back(held);
        to.push_back(createIndex(static_cast<int>(moved - order.begin()), held.column(), &group));
    }
    // Replaced only after the loop, which needs the old list to tell the id behind each held row.
    group.items = std::move(order);
    changePersistentIndexList(from, to);
    emit layoutChanged({parent}, QAbstractItemModel::VerticalSortHint);
}

// Recomputes what selection, scan state and brake influence, without adding, moving or removing a
// row. Ids that have left the results since the last rebuild are skipped in the figures; their
// rows stay until the next rebuild.
void CandidateTableModel::refreshFigures() {
    for (std::size_t position = 0; position < groups_.size(); ++position) {
        GroupRows& rows = *groups_[position];
        std::vector<const Candidate*> items;
        items.reserve(rows.items.size());
        for (const CandidateID& id : rows.items) {
            const auto found = model_.results().candidates.find(id);
            if (found != model_.results().candidates.end()) items.push_back(&found->second);
        }
        refreshLiveFigures(rows.figures, items);
        const QModelIndex group = index(static_cast<int>(position), 0);
        emit dataChanged(group, index(static_cast<int>(position), columns - 1));
        const int count = rowCount(group);
        if (count > 0) emit dataChanged(index(0, 0, group), index(count - 1, columns - 1, group));
    }
}

// Works out the figures that depend on the items themselves, then adds the live ones. all_of is
// true for an empty group, so informationOnly and advancedOnly both hold there, and the explicit
// tests for empty items settle its texts: a dash, no size help and the investigation note.
CandidateTableModel::GroupFigures CandidateTableModel::figuresOf(const ReviewGroup& group) const {
    GroupFigures figures;
    const auto& items = group.items;
    figures.itemCount = static_cast<std::int64_t>(items.size());
    const bool informationOnly =
        std::all_of(items.begin(), items.end(), [](const Candidate* c) { return isInformation(*c); });
    const bool advancedOnly = std::all_of(items.begin(), items.end(),
                                          [](const Candidate* c) { return isAdvancedReviewSource(c->providerID); });
    const bool measured = std::any_of(items.begin(), items.end(), [](const Candidate* c) {
        return c->size.logical.has_value() || c->size.allocated.has_value();
    });
    const ByteCount eligible = AppModel::eligibleBytes(group);
    figures.eligibleBytes = eligible.bytes;
    // One item with either size known is enough for the eligible total to be shown, even if that
    // total is zero.
    figures.sizeText = items.empty() || informationOnly || !measured ? emDash : eligible.decimalText();
    const ByteCount unremovable = advancedOnly ? AppModel::unremovableBytes(group) : ByteCount::zero;
    if (!items.empty()) {
        if (informationOnly) {
            figures.sizeHelp = L::roomfind::groupRowInformationOnlyHelp();
        } else if (advancedOnly) {
            figures.sizeHelp = L::roomfind::groupRowEligibleOnlyHelp(unremovable.decimalText());
        }
    }
    if (items.empty() || informationOnly) {
        figures.note = L::roomfind::groupRowInvestigationOnly();
    } else if (advancedOnly && unremovable > ByteCount::zero) {
        figures.note = L::roomfind::groupRowExcluded(unremovable.decimalText());
        figures.noteHelp = L::roomfind::groupRowExcludedHelp();
    }
    refreshLiveFigures(figures, items);
    return figures;
}

// Shared by figuresOf and refreshFigures, so a rebuild and a mere refresh arrive at the same mark,
// activity and count.
void CandidateTableModel::refreshLiveFigures(GroupFigures& figures, const std::vector<const Candidate*>& items) const {
    figures.mark = model_.groupMark(items);
    const ModelScanState state = model_.scanState();
    // A group's items share their source: each run of one source is looked up once.
    bool running = false;
    const ProviderID* source = nullptr;
    for (const Candidate* item : items) {
        if (source && item->providerID == *source) continue;
        source = &item->providerID;
        running = model_.results().running.contains(*source);
        if (running) break;
    }
    // A running source counts only while the scan is scanning or paused; in any other state the
    // group shows no activity.
    figures.activity =
        (state == ModelScanState::scanning || state == ModelScanState::paused) && running
            ? (state == ModelScanState::paused ? GroupFigures::Activity::paused : GroupFigures::Activity::scanning)
            : GroupFigures::Activity::none;
    // Fetched once for the whole count. Recommended items already selected are left out, so the
    // count drops to 0 when nothing is left to add; cellText, cellHelp and selectRecommended go by
    // that.
    const auto canSelect = model_.canSelectNow();
    figures.recommendedToAdd = std::count_if(items.begin(), items.end(), [this, &canSelect](const Candidate* c) {
        return c->isRecommended && !model_.selection().contains(c->id) && canSelect(*c);
    });
}

// The index must belong to the current rows: its row number is not checked against groups_.
const CandidateTableModel::GroupRows* CandidateTableModel::groupOf(const QModelIndex& index) const {
    if (!index.isValid() || index.internalPointer() != nullptr) return nullptr;
    return groups_[static_cast<std::size_t>(index.row())].get();
}

// Gives null for a group row as well as for an invalid index, so callers can use it to tell items
// from groups.
const CandidateTableModel::GroupRows* CandidateTableModel::itemGroup(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return static_cast<const GroupRows*>(index.internalPointer());
}

// A group's row number shifts when groups are inserted above it, so item indexes carry the address
// and the row is searched for here. An address that is not in the list gives groups_.size(), one
// past the last row.
int CandidateTableModel::rowOf(const GroupRows* group) const {
    const auto found =
        std::find_if(groups_.begin(), groups_.end(), [group](const auto& shown) { return shown.get() == group; });
    return static_cast<int>(found - groups_.begin());
}

bool CandidateTableModel::isGroupRow(const QModelIndex& index) const { return groupOf(index) != nullptr; }

// An item that has left the results keeps its id here, with a size of 0 and an empty name.
TableRowValue CandidateTableModel::rowValue(const QModelIndex& index) const {
    if (const GroupRows* group = groupOf(index)) {
        return {group->id, TableRowValue::Group{group->id}, group->figures.eligibleBytes,
                model_.localizer().text(group->title)};
    }
    const GroupRows* group = itemGroup(index);
    if (!group) return {};
    const CandidateID& id = group->items[static_cast<std::size_t>(index.row())];
    const Candidate* found = candidate(index);
    return {TableRowValue::itemRowID(id), TableRowValue::Item{id}, found ? RowOrder::sizeKey(*found) : 0,
            found ? model_.localizer().text(found->name) : std::string()};
}

// Ids beginning with "c:" are sought among the items, others among the groups: "c:abc" finds the
// item whose raw id is "abc". The result is in column 0, in the first group that holds the item,
// and an unknown id gives an invalid index.
QModelIndex CandidateTableModel::indexOfRow(const std::string& id) const {
    const bool itemRow = id.starts_with("c:");
    for (std::size_t position = 0; position < groups_.size(); ++position) {
        const GroupRows& group = *groups_[position];
        if (!itemRow) {
            if (group.id == id) return index(static_cast<int>(position), 0);
            continue;
        }
        const std::string_view raw = std::string_view(id).substr(2);
        const auto found = std::find_if(group.items.begin(), group.items.end(),
                                        [raw](const CandidateID& item) { return item.rawValue == raw; });
        if (found != group.items.end()) {
            return createIndex(static_cast<int>(found - group.items.begin()), 0, &group);
        }
    }
    return {};
}

// The pointer leads into the model's results, so use it before they change. It is null for a group
// row and for an id that is no longer there.
const Candidate* CandidateTableModel::candidate(const QModelIndex& index) const {
    const GroupRows* group = itemGroup(index);
    if (!group) return nullptr;
    const CandidateID& id = group->items[static_cast<std::size_t>(index.row())];
    const auto found = model_.results().candidates.find(id);
    return found == model_.results().candidates.end() ? nullptr : &found->second;
}

const CandidateTableModel::GroupFigures* CandidateTableModel::groupFigures(const QModelIndex& index) const {
    const GroupRows* group = groupOf(index);
    return group ? &group->figures : nullptr;
}

const LocalizedMessage* CandidateTableModel::groupTitle(const QModelIndex& index) const {
    const GroupRows* group = groupOf(index);
    return group ? &group->title : nullptr;
}

const ProviderID* CandidateTableModel::groupSource(const QModelIndex& index) const {
    const GroupRows* group = groupOf(index);
    return group ? &group->source : nullptr;
}

// Built afresh from the current results, leaving out ids that have gone. The items and the stale
// set are pointers into those results, so the value must not be kept beyond a change of them.
ReviewGroup CandidateTableModel::reviewGroup(const QModelIndex& index) const {
    const GroupRows* group = groupOf(index);
    if (!group) return {};
    ReviewGroup value{group->id, group->source, group->title, {}, &model_.results().stale};
    value.items.reserve(group->items.size());
    for (const CandidateID& id : group->items) {
        const auto found = model_.results().candidates.find(id);
        if (found != model_.results().candidates.end()) value.items.push_back(&found->second);
    }
    return value;
}

bool CandidateTableModel::isStale(const Candidate& candidate) const {
    return model_.results().stale.contains(candidate.id);
}

// The order of the tests matters. A selected row keeps its checkbox even when it could no longer
// be chosen, so it can still be cleared. Next, a candidate selectable in itself but held back by
// the brake shows the brake's reason. What remains is unavailable and says why.
CandidateTableModel::SelectionCell CandidateTableModel::selectionCell(const Candidate& candidate) const {
    const bool selected = model_.selection().contains(candidate.id);
    if (selected || model_.canSelect(candidate)) {
        return {SelectionCell::Look::checkbox,
                selected ? CheckboxMark::on : CheckboxMark::off,
                {},
                L::roomfind::rowCheckboxHelp(),
                false};
    }
    if (candidate.isSelectable()) {
        if (const auto brake = model_.cleanupBrake()) {
            if (auto reason = brake->reason(candidate.providerID)) {
                return {SelectionCell::Look::brake, CheckboxMark::off, "pause.circle", std::move(*reason), true};
            }
        }
    }
    return {SelectionCell::Look::unavailable, CheckboxMark::off, candidate.isProtected() ? "lock.shield" : "eye.slash",
            notSelectableReason(candidate, isStale(candidate), model_.pausedNotice().has_value()), false};
}

std::string CandidateTableModel::candidateSymbol(const Candidate& candidate) {
    return std::visit(
        [&candidate](const auto& kind) -> std::string {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, CandidateKind::Path>) {
                // A path with no identity gets the document symbol, like anything that is not a
                // directory; the package test is reached by directories alone.
                if (!candidate.identity || candidate.identity->fileType != FileType::directory) return "doc";
                return DirectoryMeasurer::isPackagePath(kind.path) ? "shippingbox" : "folder";
            } else if constexpr (std::is_same_v<Kind, CandidateKind::SimulatorDevice>) {
                return "iphone";
            } else if constexpr (std::is_same_v<Kind, CandidateKind::SimulatorRuntime>) {
                return "iphone.gen3";
            } else if constexpr (std::is_same_v<Kind, CandidateKind::Information>) {
                return "chart.pie";
            } else {
                return "cube.box";
            }
        },
        candidate.kind.value);
}

void CandidateTableModel::clickCheckbox(const QModelIndex& index) {
    if (const GroupRows* group = groupOf(index)) {
        // A group without a mark has nothing to click. Any mark other than on selects the group,
        // and on clears it.
        if (!group->figures.mark) return;
        model_.setGroupSelected(reviewGroup(index), *group->figures.mark != CheckboxMark::on);
        return;
    }
    const Candidate* found = candidate(index);
    // The cell is worked out anew at the click, so one that would now show the brake or the
    // unavailable look ignores it.
    if (!found || selectionCell(*found).look != SelectionCell::Look::checkbox) return;
    // The model may replace the results while it acts: act on a copy.
    const Candidate copy = *found;
    model_.toggleSelection(copy);
}

// The stored count decides whether there is anything to do, but the group's items are all passed
// on, not just those counted.
void CandidateTableModel::selectRecommended(const QModelIndex& index) {
    const GroupRows* group = groupOf(index);
    if (!group || group->figures.recommendedToAdd == 0) return;
    model_.selectRecommended(reviewGroup(index).items);
}

// Positions out of range and parents that are item rows give an invalid index. Groups get a null
// pointer and items their group's address, the convention that groupOf and itemGroup rely on.
QModelIndex CandidateTableModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columns || row < 0) return {};
    if (!parent.isValid()) return row < static_cast<int>(groups_.size()) ? createIndex(row, column) : QModelIndex();
    const GroupRows* group = groupOf(parent);
    if (!group) return {};
    return row < static_cast<int>(group->items.size()) ? createIndex(row, column, group) : QModelIndex();
}

// Parents are given in column 0, in line with rowCount, which reports children under that column
// alone.
QModelIndex CandidateTableModel::parent(const QModelIndex& child) const {
    const GroupRows* group = itemGroup(child);
    return group ? createIndex(rowOf(group), 0) : QModelIndex();
}

int CandidateTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(groups_.size());
    if (parent.column() != 0) return 0;
    const GroupRows* group = groupOf(parent);
    return group ? static_cast<int>(group->items.size()) : 0;
}

int CandidateTableModel::columnCount(const QModelIndex&) const { return columns; }

Qt::ItemFlags CandidateTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Lets a view take item rows as leaves without asking for their children.
    if (!isGroupRow(index)) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant CandidateTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const Localizer& localizer = model_.localizer();
    switch (section) {
        case Column::name:
            return localizer.qtext(L::roomfind::columnName());
        case Column::itemClass:
            return localizer.qtext(L::roomfind::columnClass());
        case Column::owner:
            return localizer.qtext(L::roomfind::columnOwner());
        case Column::size:
            return localizer.qtext(L::roomfind::columnSize());
        case Column::status:
            return localizer.qtext(L::roomfind::columnStatus());
        default:
            return QString();
    }
}

QVariant CandidateTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(index);
        case Qt::ToolTipRole: {
            const QString help = cellHelp(index);
            // An empty help text is handed on as no value at all, so the view has no tooltip to
            // show.
            return help.isEmpty() ? QVariant() : QVariant(help);
        }
        case Qt::AccessibleTextRole:
            return accessibleText(index);
        case Qt::TextAlignmentRole:
            return index.column() == Column::size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        case rowIDRole:
            return QString::fromStdString(rowValue(index).id);
        default:
            return {};
    }
}

QString CandidateTableModel::cellText(const QModelIndex& index) const {
    const Localizer& localizer = model_.localizer();
    if (const GroupRows* group = groupOf(index)) {
        const GroupFigures& figures = group->figures;
        switch (index.column()) {
            case Column::name:
                return localizer.qtext(group->title);
            case Column::size:
                return QString::fromStdString(figures.sizeText);
            // Joins up to two parts: the activity, then either the recommendation or the note. The
            // note appears only when nothing recommended is left to add.
            case Column::status: {
                QStringList parts;
                if (figures.activity != GroupFigures::Activity::none) {
                    parts << localizer.qtext(figures.activity == GroupFigures::Activity::paused
                                                 ? L::roomfind::groupRowPaused()
                                                 : L::roomfind::groupRowScanning());
                }
                if (figures.recommendedToAdd > 0) {
                    parts << localizer.qtext(L::roomfind::groupRowSelectRecommended());
                } else if (figures.note) {
                    parts << localizer.qtext(*figures.note);
                }
                return parts.join(QStringLiteral("  "));
            }
            default:
                return {};
        }
    }
    // Results can change before the throttled rebuild runs; the cells of an item that has gone are
    // blank until then.
    const Candidate* found = candidate(index);
    if (!found) return {};
    switch (index.column()) {
        case Column::name:
            return localizer.qtext(found->name);
        case Column::itemClass:
            return localizer.qtext(ClassStyle::forCandidate(*found).label);
        case Column::owner:
            return found->owner ? localizer.qtext(*found->owner) : QString::fromStdString(emDash);
        case Column::size:
            return QString::fromStdString(found->size.displayText());
        case Column::status:
            return localizer.qtext(rowStatus(*found, isStale(*found)).message);
        default:
            return {};
    }
}

QString CandidateTableModel::cellHelp(const QModelIndex& index) const {
    const Localizer& localizer = model_.localizer();
    if (const GroupRows* group = groupOf(index)) {
        const GroupFigures& figures = group->figures;
        switch (index.column()) {
            case Column::selection:
                return figures.mark ? localizer.qtext(L::roomfind::groupRowCheckboxHelp()) : QString();
            case Column::size:
                return figures.sizeHelp ? localizer.qtext(*figures.sizeHelp) : QString();
            // Gives one help text, in the order recommendation, note, activity. An
            // information-only group has a note without help, so it can still get the scanning
            // help while its source runs.
            case Column::status:
                if (figures.recommendedToAdd > 0) {
                    return localizer.qtext(L::roomfind::groupRowSelectRecommendedHelp(figures.recommendedToAdd));
                }
                if (figures.noteHelp) return localizer.qtext(*figures.noteHelp);
                if (figures.activity != GroupFigures::Activity::none) {
                    return localizer.qtext(L::roomfind::groupRowScanningHelp());
                }
                return {};
            default:
                return {};
        }
    }
    const Candidate* found = candidate(index);
    if (!found) return {};
    switch (index.column()) {
        case Column::selection:
            return localizer.qtext(selectionCell(*found).help);
        case Column::name:
            return QString::fromStdString(found->location);
        case Column::size:
            return found->size.basis == SizeBasis::partial ? localizer.qtext(L::roomfind::rowPartialSizeHelp())
                                                           : QString();
        case Column::status:
            return cellText(index);
        default:
            return {};
    }
}

// Differs from the visible text in two columns: the selection column has no text of its own, and a
// name is followed by the group's item count or the item's location.
QString CandidateTableModel::accessibleText(const QModelIndex& index) const {
    const Localizer& localizer = model_.localizer();
    if (index.column() == Column::selection) {
        if (const GroupFigures* figures = groupFigures(index)) {
            return figures->mark ? localizer.qtext(ReviewCheckbox::accessibleText(*figures->mark)) : QString();
        }
        const Candidate* found = candidate(index);
        if (!found) return {};
        const SelectionCell cell = selectionCell(*found);
        if (cell.look == SelectionCell::Look::checkbox) {
            return localizer.qtext(ReviewCheckbox::accessibleText(cell.mark));
        }
        // selectionCell sets readsHelp for the brake alone, so its reason is read out here and the
        // unavailable look gives an empty text.
        return cell.readsHelp ? localizer.qtext(cell.help) : QString();
    }
    if (index.column() == Column::name) {
        if (const GroupRows* group = groupOf(index)) {
            return localizer.qtext(group->title) + QStringLiteral(", ") +
                   localizer.qtext(L::roomfind::groupRowCount(group->figures.itemCount));
        }
        if (const Candidate* found = candidate(index)) {
            return localizer.qtext(found->name) + QStringLiteral(", ") +
                   QString::fromStdString(abbreviatedPath(found->location, model_.user().homeDirectory));
        }
        return {};
    }
    return cellText(index);
}

}  // namespace qm
