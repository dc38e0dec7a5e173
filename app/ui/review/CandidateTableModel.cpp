/*
 * Keeps the review's candidates as a tree of two levels, source groups and their items, in step
 * with AppModel while results come in. Signals that can change the rows lead to bringUpToDate,
 * which tries the smaller changes before a reset: sorting the rows where they are, placing just
 * the touched candidates, or growing the shown groups. touched_ gathers the ids changed since the
 * last pass and has no value when anything may have changed. Signals that change only sums, boxes
 * or activity go to refreshFigures, which moves no row. What the view asks for is answered from
 * the kept rows and figures, with an item's candidate looked up by its id in the current results.
 */
#include "app/ui/review/CandidateTableModel.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/RowStatus.h"
#include "app/ui/kit/ClassStyle.h"
#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/ScreenText.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/model/ScanScope.h"

namespace qm {

namespace {

// Shown where a size or an owner is missing.
const std::string emDash = "\u2014";

// Decides which kind of GroupTally a source's group is summed with.
bool isAdvancedReviewSource(const ProviderID& source) { return ScanScope::advancedReviewProviders().contains(source); }

}  // namespace

// Results are followed at a limited rate through the timer, filter and search changes at once, and
// changes that move no row by refreshing the figures. The last call fills the rows, so a view
// finds them from the start.
CandidateTableModel::CandidateTableModel(AppModel& model, QObject* parent) : QAbstractItemModel(parent), model_(model) {
    rebuildTimer_.setSingleShot(true);
    connect(&rebuildTimer_, &QTimer::timeout, this, &CandidateTableModel::rebuild);
    connect(&model_, &AppModel::resultsChanged, this, &CandidateTableModel::followResults);
    for (auto signal : {&AppModel::filterChanged, &AppModel::searchChanged}) {
        connect(&model_, signal, this, &CandidateTableModel::rebuildAll);
    }
    // Another language renames the columns too, which only a reset tells the header.
    connect(&model_.localizer(), &Localizer::choiceChanged, this, [this] {
        // Clearing the list alone would still allow growing in place; Rows::reset rules that out
        // too.
        touched_.reset();
        bringUpToDate(Rows::reset);
    });
    for (auto signal : {&AppModel::selectionChanged, &AppModel::scanStateChanged, &AppModel::settingsProblemChanged,
                        &AppModel::exclusionProblemChanged, &AppModel::cleanupBrakeChanged}) {
        connect(&model_, signal, this, &CandidateTableModel::refreshFigures);
    }
    rebuildAll();
}

void CandidateTableModel::setSort(Sort sort) {
    // Asking for the present order again leaves rows and view untouched.
    if (sort == sort_) return;
    sort_ = sort;
    bringUpToDate(Rows::sorted);
}

// Adds up the changes of several signals until the next rebuild. A change that names no ids clears
// the list, and it stays cleared however exact the later ones are, because that one change could
// have touched any row.
void CandidateTableModel::followResults() {
    const auto& touched = model_.resultsChange().touched;
    if (!touched) {
        touched_.reset();
    } else if (touched_) {
        // An id may come in several times; planPlacement drops the doubles.
        touched_->insert(touched_->end(), touched->begin(), touched->end());
    }
    scheduleRebuild();
}

void CandidateTableModel::scheduleRebuild() {
    // The running timer is left alone: starting it anew with each change would let a steady stream
    // put the rebuild off without end.
    if (rebuildTimer_.isActive()) return;
    const qint64 waited = sinceRebuild_.isValid() ? sinceRebuild_.elapsed() : rebuildIntervalMs;
    // A change that comes a full interval or more after the last rebuild acts at once, an earlier
    // one waits out the rest. Were the interval 100 ms, a change 30 ms after a rebuild would start
    // a timer of 70 ms, and those that follow meanwhile would join it through touched_.
    if (waited >= rebuildIntervalMs) {
        rebuild();
    } else {
        rebuildTimer_.start(static_cast<int>(rebuildIntervalMs - waited));
    }
}

void CandidateTableModel::rebuild() { bringUpToDate(Rows::inPlaceWhenPossible); }

void CandidateTableModel::rebuildAll() {
    // A new filter or search can show or hide candidates that no result change named, so the
    // gathered ids no longer say enough.
    touched_.reset();
    bringUpToDate(Rows::inPlaceWhenPossible);
}

void CandidateTableModel::bringUpToDate(Rows how) {
    // The timer stops first, since this pass takes in what it was waiting for. aboutToRebuild goes
    // out while the old rows still stand, so that listeners can note where they are, and rebuilt
    // once the new ones do.
    rebuildTimer_.stop();
    sinceRebuild_.start();
    emit aboutToRebuild();
    bool placed = false;
    if (how == Rows::sorted) {
        // Only the order changed: the rows are sorted where they are, unless changes wait.
        if (touched_ && touched_->empty()) {
            sortInPlace();
            placed = true;
        }
    } else if (how == Rows::inPlaceWhenPossible && touched_) {
        // Planning changes no row, so when it gives up the full way below starts from intact ones.
        // The list is moved from here and set anew at the end.
        if (const auto placement = planPlacement(std::move(*touched_))) {
            applyPlacement(*placement);
            placed = true;
        }
    }
    if (!placed) {
        Groups next = rowsOf(model_.groups(sort_.key, sort_.ascending));
        // growInto takes rows out of `next` only after it has made sure of success, so on false
        // `next` is still whole for the reset.
        if (how == Rows::reset || !growInto(next)) {
            beginResetModel();
            groups_ = std::move(next);
            endResetModel();
        }
        // Only this way needs the index made anew: applyPlacement adds its entries itself, and
        // sorting leaves each item in its group.
        indexShown();
    }
    // A list that is there but empty: nothing waits, and an earlier doubt about all rows is
    // lifted.
    touched_ = std::vector<CandidateID>{};
    emit rebuilt();
}

// Maps the hash of an item's id to its group. The row is not kept, since sorting moves it. Two ids
// of one hash share the entry of the first, so whoever reads shown_ must still compare the id.
void CandidateTableModel::indexShown() {
    shown_.clear();
    std::size_t count = 0;
    for (const auto& group : groups_) count += group->items.size();
    shown_.reserve(count);
    for (const auto& group : groups_) {
        for (const Row& item : group->items) shown_.emplace(std::hash<CandidateID>{}(item.id), group.get());
    }
}

std::optional<CandidateTableModel::Placement> CandidateTableModel::planPlacement(
    std::vector<CandidateID> touched) const {
    // Parts the touched candidates, source by source, into rows to add and rows to refresh. Gives
    // none when a row would have to go: its candidate has left the results, is hidden now or
    // belongs to another source. Nothing shown is changed here, and the plan is good only for the
    // results and rows it was made from.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    const auto& candidates = model_.results().candidates;
    const auto shows = model_.showsNow();
    Placement bySource;
    // The string views point into `touched`, which must not change from here on.
    std::map<const GroupRows*, std::unordered_set<std::string_view>> replacedIn;
    for (const CandidateID& id : touched) {
        const auto found = candidates.find(id);
        if (found == candidates.end()) return std::nullopt;
        const Candidate& candidate = found->second;
        const bool show = shows(candidate);
        const auto was = shown_.find(std::hash<CandidateID>{}(id));
        if (was == shown_.end()) {
            // A candidate neither shown before nor to be shown now needs nothing.
            if (show) bySource[candidate.providerID].entering.push_back(&candidate);
        } else if (show && was->second->source == candidate.providerID) {
            replacedIn[was->second].insert(id.rawValue);
        } else {
            return std::nullopt;
        }
    }
    // One pass over each group finds its replaced rows; one not found there takes a rebuild.
    for (const auto& [group, ids] : replacedIn) {
        std::vector<std::size_t>& positions = bySource[group->source].replaced;
        for (std::size_t position = 0; position < group->items.size(); ++position) {
            if (ids.contains(group->items[position].id.rawValue)) positions.push_back(position);
        }
        // An entry of shown_ can stem from another id of the same hash, and then the group lacks
        // the id looked for: 3 ids with 2 positions found is such a case.
        if (positions.size() != ids.size()) return std::nullopt;
    }
    // Each source's shown group, or the registry's entry a new group is made from; a source the
    // registry does not list makes no group.
    const auto& providers = model_.providers();
    // erase already gives the next entry, so only the sources that stay step on at the end.
    for (auto placing = bySource.begin(); placing != bySource.end();) {
        const ProviderID& source = placing->first;
        const auto shown = std::find_if(groups_.begin(), groups_.end(),
                                        [&source](const auto& group) { return group->source == source; });
        const auto info = std::find_if(providers.begin(), providers.end(),
                                       [&source](const ProviderInfo& provider) { return provider.id == source; });
        if (shown != groups_.end()) {
            // A shown group is used even if the registry does not list its source; the registry's
            // title is needed for new groups alone.
            placing->second.group = shown->get();
        } else if (info != providers.end()) {
            placing->second.newGroupTitle = info->title;
        } else {
            placing = bySource.erase(placing);
            continue;
        }
        ++placing;
    }
    return bySource;
}

void CandidateTableModel::applyPlacement(const Placement& placement) {
    // Carries the plan out source by source: the group is made if missing, replaced rows are
    // refreshed, new ones appended, and then the group is sorted and summed. Positions and
    // candidate pointers are used as planned, so this must follow planPlacement with no change of
    // the results or rows between them.
    const auto& candidates = model_.results().candidates;
    for (const auto& [source, placing] : placement) {
        GroupRows* group = placing.group;
        if (!group) {
            // Asked at each insertion, so that new groups put in just before are counted too.
            const int position = groupPosition(source);
            // The group goes in empty and its items follow in an insertion of their own. The view
            // must hear of rows between begin and end only while rowCount changes by just as many.
            beginInsertRows({}, position, position);
            // Groups are held by pointer: an insertion here leaves the addresses of the others,
            // which their items' indexes carry, as they are.
            groups_.insert(groups_.begin() + position,
                           std::make_unique<GroupRows>(GroupRows{"provider:" + source.rawValue,
                                                                 source,
                                                                 *placing.newGroupTitle,
                                                                 {},
                                                                 GroupTally(isAdvancedReviewSource(source)),
                                                                 {}}));
            endInsertRows();
            group = groups_[static_cast<std::size_t>(position)].get();
        }
        // Found anew for each source, as a group inserted above shifts those after it.
        const int row = rowOf(group);
        const QModelIndex parent = index(row, 0);
        // From this position on the rows may be out of order. Appended rows leave everything
        // before them sorted, but a replaced row can have a new key anywhere, so then it drops to
        // 0.
        std::size_t unsortedFrom = group->items.size();
        if (!placing.replaced.empty()) {
            std::vector<const Candidate*> replaced;
            for (const std::size_t position : placing.replaced) {
                Row& item = group->items[position];
                // The entry may lie elsewhere in the results now, so the row's pointer is renewed
                // along with its key.
                item.candidate = &candidates.at(item.id);
                replaced.push_back(item.candidate);
            }
            std::vector<RowOrder::ItemKey> keys = model_.sortKeys(replaced, sort_.key, sort_.ascending);
            // keys[n] belongs to replaced[n], and that row came from placing.replaced[n].
            for (std::size_t n = 0; n < keys.size(); ++n) group->items[placing.replaced[n]].key = std::move(keys[n]);
            unsortedFrom = 0;
        }
        const auto canSelect = model_.canSelectNow();
        // An insertion of no rows must not be announced: its last row would come before its first.
        if (!placing.entering.empty()) {
            std::vector<RowOrder::ItemKey> keys = model_.sortKeys(placing.entering, sort_.key, sort_.ascending);
            std::vector<Row> entering;
            entering.reserve(keys.size());
            for (std::size_t n = 0; n < keys.size(); ++n) {
                const Candidate* item = placing.entering[n];
                entering.push_back(Row{item->id, item, std::move(keys[n]), showsCheckbox(*item, canSelect)});
            }
            // Sorted before it goes in, so a group that was empty needs no reordering afterwards.
            std::stable_sort(entering.begin(), entering.end(), [this](const Row& lhs, const Row& rhs) {
                return RowOrder::before(lhs.key, rhs.key, sort_.key, sort_.ascending);
            });
            const int first = static_cast<int>(group->items.size());
            // One insertion at the end, with the order mended below, instead of one for each place
            // where a new row belongs. With 10 rows and 3 new ones, rows 10 to 12 are announced.
            beginInsertRows(parent, first, first + static_cast<int>(entering.size()) - 1);
            std::move(entering.begin(), entering.end(), std::back_inserter(group->items));
            endInsertRows();
            for (const Candidate* item : placing.entering) shown_.emplace(std::hash<CandidateID>{}(item->id), group);
        }
        const std::vector<std::size_t> order = sortedOrder(*group, unsortedFrom);
        // `order` lists old positions. When they already rise, no row moves and the view is spared
        // a layout change.
        if (!std::is_sorted(order.begin(), order.end())) reorder(*group, row, order);
        if (placing.replaced.empty()) {
            // What comes only adds to the group's sums.
            for (const Candidate* item : placing.entering) {
                group->tally.add(*item, isStale(*item));
                group->tally.addLive(*item, canSelect(*item), model_.selection().contains(item->id));
            }
        } else {
            // What the replaced candidates had added to the sums is no longer known and cannot be
            // taken out again, so the group is summed from nothing.
            tally(*group, RowCandidates::lookedUp);
            const int count = static_cast<int>(group->items.size());
            // The sort may have put a replaced row anywhere, so the range covers the whole group.
            emit dataChanged(index(0, 0, parent), index(count - 1, columns - 1, parent));
        }
    }
    // Every group row: the figures of those that grew, and whether each source still runs.
    for (std::size_t position = 0; position < groups_.size(); ++position) {
        GroupRows& group = *groups_[position];
        group.figures = figuresOf(group.tally, group.source);
        emit dataChanged(index(static_cast<int>(position), 0), index(static_cast<int>(position), columns - 1));
    }
}

void CandidateTableModel::sortInPlace() {
    // Every row's key is asked for at once, so that many missing name keys are made in parallel.
    std::vector<const Candidate*> items;
    // The candidate pointers kept in the rows are used without a lookup; bringUpToDate comes this
    // way only while no touched id waits.
    for (const auto& group : groups_) {
        for (const Row& item : group->items) items.push_back(item.candidate);
    }
    std::vector<RowOrder::ItemKey> keys = model_.sortKeys(items, sort_.key, sort_.ascending);
    auto key = keys.begin();
    for (std::size_t position = 0; position < groups_.size(); ++position) {
        GroupRows& group = *groups_[position];
        // The keys come in the order the items were asked for, so one iterator runs through the
        // groups in the same nesting.
        for (Row& item : group.items) item.key = std::move(*key++);
        const std::vector<std::size_t> order = sortedOrder(group, 0);
        if (!std::is_sorted(order.begin(), order.end())) reorder(group, static_cast<int>(position), order);
    }
}

// Gives, for each place, the old position of the row that belongs there, and moves nothing. The
// rows before unsortedFrom must be in order already. Rising keys 10, 30, 50 with 40 and 20
// appended from position 3: the new ones sort to 4, 3 and the merge gives 0, 4, 1, 3, 2.
std::vector<std::size_t> CandidateTableModel::sortedOrder(const GroupRows& group, std::size_t unsortedFrom) const {
    const auto before = [this, &group](std::size_t lhs, std::size_t rhs) {
        return RowOrder::before(group.items[lhs].key, group.items[rhs].key, sort_.key, sort_.ascending);
    };
    std::vector<std::size_t> order(group.items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto middle = order.begin() + static_cast<std::ptrdiff_t>(unsortedFrom);
    if (unsortedFrom == 0) {
        // Stable, so that rows with equal keys keep their present order and do not jump when
        // refreshed.
        std::stable_sort(order.begin(), order.end(), before);
    } else if (middle != order.end()) {
        // The rows in place are in order: the new ones, sorted among themselves, are merged in.
        std::stable_sort(middle, order.end(), before);
        std::inplace_merge(order.begin(), middle, order.end(), before);
    }
    return order;
}

// Counts the shown groups whose source comes earlier in the registry. With A, B, C and D listed
// and A and D shown, C goes to 1, between them. This holds as long as the shown groups stand in
// that order themselves. A source not listed ranks behind all that are.
int CandidateTableModel::groupPosition(const ProviderID& source) const {
    const auto& providers = model_.providers();
    const auto rank = [&providers](const ProviderID& id) {
        return std::find_if(providers.begin(), providers.end(),
                            [&id](const ProviderInfo& provider) { return provider.id == id; }) -
               providers.begin();
    };
    const auto sourceRank = rank(source);
    return static_cast<int>(std::count_if(groups_.begin(), groups_.end(),
                                          [&](const auto& group) { return rank(group->source) < sourceRank; }));
}

// Builds rows beside the shown ones and tells no view of them; bringUpToDate then grows the shown
// rows into them or resets.
CandidateTableModel::Groups CandidateTableModel::rowsOf(std::vector<ReviewGroup> groups) const {
    Groups rows;
    rows.reserve(groups.size());
    for (ReviewGroup& group : groups) {
        // A second group of the same id would make its rows unreachable by id: the first stays.
        const bool seen =
            std::any_of(rows.begin(), rows.end(), [&group](const auto& row) { return row->id == group.id; });
        if (seen) continue;
        std::vector<Row> items;
        items.reserve(group.items.size());
        for (std::size_t n = 0; n < group.items.size(); ++n) {
            // group.keys runs parallel to group.items. The box starts as false and is set by the
            // tally below.
            items.push_back(Row{group.items[n]->id, group.items[n], std::move(group.keys[n]), false});
        }
        auto made = std::make_unique<GroupRows>(GroupRows{group.id,
                                                          group.provider,
                                                          group.title,
                                                          std::move(items),
                                                          GroupTally(isAdvancedReviewSource(group.provider)),
                                                          {}});
        // The candidate pointers were only just handed over, so asPlaced spares a lookup for each
        // row.
        tally(*made, RowCandidates::asPlaced);
        // Reads the sums, so it must come after the tally.
        made->figures = figuresOf(made->tally, made->source);
        rows.push_back(std::move(made));
    }
    return rows;
}

// Reaches `next` by insertions and moves alone, so the view keeps its open groups, selection and
// place. The first pass checks that each shown group and row is still in `next`, the second
// changes the rows. When it gives false, neither side has been touched.
bool CandidateTableModel::growInto(Groups& next) {
    // What each shown group gains, in the order of its next rows; a group or row that would go
    // takes a reset.
    std::vector<std::vector<Row>> gained(groups_.size());
    std::size_t kept = 0;
    for (const auto& group : next) {
        // `kept` walks the shown groups alongside `next`. Shown A, C against A, B, C keeps both
        // and leaves B as new. Against C, A it passes C over, ends at 1 instead of 2 and takes a
        // reset, as the groups have changed places.
        if (kept == groups_.size() || groups_[kept]->id != group->id) continue;
        std::unordered_set<std::string_view> shown;
        shown.reserve(groups_[kept]->items.size());
        for (const Row& item : groups_[kept]->items) shown.insert(item.id.rawValue);
        std::size_t still = 0;
        for (const Row& item : group->items) {
            if (shown.contains(item.id.rawValue)) {
                ++still;
            } else {
                // Copied and not moved, because a later group may still fail and leave `next` to
                // the reset.
                gained[kept].push_back(item);
            }
        }
        // With 5 rows shown and 4 of them found again, one would have to go, which growing cannot
        // do.
        if (still != shown.size()) return false;
        ++kept;
    }
    if (kept != groups_.size()) return false;

    // Counts the groups shown before this call, as `gained` does, while `position` also counts
    // those put in on the way.
    kept = 0;
    for (std::size_t position = 0; position < next.size(); ++position) {
        const int row = static_cast<int>(position);
        // Everything before `position` agrees on both sides by now, so a differing id can only be
        // a new group.
        if (position == groups_.size() || groups_[position]->id != next[position]->id) {
            beginInsertRows({}, row, row);
            // Takes the group out of `next` with its items, sums and figures, so nothing is left
            // to do for it.
            groups_.insert(groups_.begin() + row, std::move(next[position]));
            endInsertRows();
            continue;
        }
        GroupRows& group = *groups_[position];
        if (!gained[kept].empty()) {
            // The gained rows go to the end first; bringing them to their places is left to
            // reorder.
            const int first = static_cast<int>(group.items.size());
            beginInsertRows(index(row, 0), first, first + static_cast<int>(gained[kept].size()) - 1);
            std::move(gained[kept].begin(), gained[kept].end(), std::back_inserter(group.items));
            endInsertRows();
        }
        ++kept;
        std::vector<Row>& nextItems = next[position]->items;
        const bool sameOrder = std::equal(group.items.begin(), group.items.end(), nextItems.begin(), nextItems.end(),
                                          [](const Row& lhs, const Row& rhs) { return lhs.id == rhs.id; });
        if (!sameOrder) {
            // Finds the present position of each row of `next`, which is the order that reorder
            // wants. By now both sides hold the same ids.
            std::unordered_map<std::string_view, std::size_t> now;
            now.reserve(group.items.size());
            for (std::size_t n = 0; n < group.items.size(); ++n) now.emplace(group.items[n].id.rawValue, n);
            std::vector<std::size_t> order;
            order.reserve(nextItems.size());
            for (const Row& item : nextItems) order.push_back(now.at(item.id.rawValue));
            reorder(group, row, order);
        }
        // The same ids in the same order now; the keys and sums are the fresh ones.
        group.items = std::move(nextItems);
        group.tally = std::move(next[position]->tally);
        group.figures = std::move(next[position]->figures);
        const int count = static_cast<int>(group.items.size());
        emit dataChanged(index(row, 0), index(row, columns - 1));
        // An empty group has no last row: count - 1 would be -1.
        if (count > 0) emit dataChanged(index(0, 0, index(row, 0)), index(count - 1, columns - 1, index(row, 0)));
    }
    return true;
}

// order[p] is the old position of the row that goes to p. The steps follow Qt's rule for layout
// changes: announce, move the rows, move the persistent indexes, then say it is done. Left out,
// the last of these moves would leave the view's current and selected rows on whatever now stands
// at their old numbers.
void CandidateTableModel::reorder(GroupRows& group, int row, const std::vector<std::size_t>& order) {
    const QPersistentModelIndex parent(index(row, 0));
    // On this signal a view may make indexes persistent to keep them, so the list of them is read
    // only afterwards.
    emit layoutAboutToBeChanged({parent}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> newPosition(order.size());
    // The inverse of `order`, as an index knows its old row and needs the new one. An order of 2,
    // 0, 1 gives 1, 2, 0, so an index held at row 2 moves to row 0.
    for (std::size_t position = 0; position < order.size(); ++position) newPosition[order[position]] = position;
    // Only the few indexes a view holds on to (its current row, selection, hover) move with their
    // rows.
    QModelIndexList from;
    QModelIndexList to;
    for (const QModelIndex& held : persistentIndexList()) {
        // An item's index carries its group. Group rows carry none and are passed over like the
        // items of other groups.
        if (held.internalPointer() != &group) continue;
        from.push_back(held);
        to.push_back(
            createIndex(static_cast<int>(newPosition[static_cast<std::size_t>(held.row())]), held.column(), &group));
    }
    std::vector<Row> items;
    // The room the group had: a scan's next batch adds to it without moving every row again.
    items.reserve(group.items.capacity());
    for (const std::size_t position : order) items.push_back(std::move(group.items[position]));
    group.items = std::move(items);
    changePersistentIndexList(from, to);
    emit layoutChanged({parent}, QAbstractItemModel::VerticalSortHint);
}

// Looks the rows up in the current results. Ids no longer there are left out, so the list can be
// shorter than the group.
std::vector<const Candidate*> CandidateTableModel::candidatesOf(const GroupRows& group) const {
    std::vector<const Candidate*> items;
    items.reserve(group.items.size());
    for (const Row& row : group.items) {
        const auto found = model_.results().candidates.find(row.id);
        if (found != model_.results().candidates.end()) items.push_back(&found->second);
    }
    return items;
}

// For changes that leave the rows as they are. Only what hangs on the selection and on what can be
// selected is counted again. Every row is told as changed, because its box, its status or its
// reason may differ even where its candidate does not.
void CandidateTableModel::refreshFigures() {
    for (std::size_t position = 0; position < groups_.size(); ++position) {
        GroupRows& rows = *groups_[position];
        countLive(rows, RowCandidates::lookedUp);
        rows.figures = figuresOf(rows.tally, rows.source);
        const QModelIndex group = index(static_cast<int>(position), 0);
        emit dataChanged(group, index(static_cast<int>(position), columns - 1));
        const int count = rowCount(group);
        if (count > 0) emit dataChanged(index(0, 0, group), index(count - 1, columns - 1, group));
    }
}

void CandidateTableModel::tally(GroupRows& group, RowCandidates where) const {
    // Starts from an empty tally, so it may be called again at any time without counting a row
    // twice.
    group.tally = GroupTally(isAdvancedReviewSource(group.source));
    countRows(group, where, Sums::all);
}

void CandidateTableModel::countLive(GroupRows& group, RowCandidates where) const {
    // Only the live sums are emptied, and Sums::live then adds only these, so the others are not
    // counted a second time.
    group.tally.clearLive();
    countRows(group, where, Sums::live);
}

void CandidateTableModel::countRows(GroupRows& group, RowCandidates where, Sums sums) const {
    // One pass over the group that sets each row's box and adds up the sums asked for. The test
    // for what can be selected is fetched once and serves for all rows.
    const auto canSelect = model_.canSelectNow();
    const auto& candidates = model_.results().candidates;
    for (Row& row : group.items) {
        const Candidate* item = row.candidate;
        // The pointer kept in a row is good right after placing; later the results may have been
        // replaced, and the id has to be looked up.
        if (where == RowCandidates::lookedUp) {
            const auto found = candidates.find(row.id);
            item = found == candidates.end() ? nullptr : &found->second;
        }
        // flags() reads this kept value. A row whose candidate is gone loses its box and adds
        // nothing to the sums.
        row.checkbox = item && showsCheckbox(*item, canSelect);
        if (!item) continue;
        if (sums == Sums::all) group.tally.add(*item, isStale(*item));
        group.tally.addLive(*item, canSelect(*item), model_.selection().contains(item->id));
    }
}

bool CandidateTableModel::showsCheckbox(const Candidate& candidate,
                                        const std::function<bool(const Candidate&)>& canSelect) const {
    // A selected candidate keeps its box even when it could no longer be selected, so that it can
    // still be cleared.
    return model_.selection().contains(candidate.id) || canSelect(candidate);
}

// Turns a group's sums into what its row shows, so that the cells read finished values. The
// activity comes from the scan and not from the sums, which is why it has to run again when the
// scan's state changes.
CandidateTableModel::GroupFigures CandidateTableModel::figuresOf(const GroupTally& tally,
                                                                 const ProviderID& source) const {
    GroupFigures figures;
    figures.itemCount = tally.items();
    const bool empty = tally.items() == 0;
    const bool informationOnly = tally.informationOnly();
    // A group holds the items of its one source.
    const bool advancedOnly = tally.reviewSource();
    figures.eligibleBytes = tally.eligible().bytes;
    // A dash stands where there is no size to give; eligibleBytes keeps its number even then.
    figures.sizeText = empty || informationOnly || !tally.measured() ? emDash : tally.eligible().decimalText();
    const ByteCount unremovable = advancedOnly ? tally.unremovable() : ByteCount::zero;
    if (!empty) {
        if (informationOnly) {
            figures.sizeHelp = L::roomfind::groupRowInformationOnlyHelp();
        } else if (advancedOnly) {
            figures.sizeHelp = L::roomfind::groupRowEligibleOnlyHelp(unremovable.decimalText());
        }
    }
    // An empty group gets this note as well, though no help for its size.
    if (empty || informationOnly) {
        figures.note = L::roomfind::groupRowInvestigationOnly();
    } else if (advancedOnly && unremovable > ByteCount::zero) {
        figures.note = L::roomfind::groupRowExcluded(unremovable.decimalText());
        figures.noteHelp = L::roomfind::groupRowExcludedHelp();
    }
    // Without a selectable item the mark stays missing and the row has no box. Of 5 selectable
    // items, none selected is off, 5 are on, and 1 to 4 are mixed.
    if (tally.selectable() > 0) {
        figures.mark = tally.selected() == 0                    ? CheckboxMark::off
                       : tally.selected() == tally.selectable() ? CheckboxMark::on
                                                                : CheckboxMark::mixed;
    }
    const ModelScanState state = model_.scanState();
    // A source that runs but has no item in the group yet shows no activity.
    const bool running = !empty && model_.results().running.contains(source);
    figures.activity =
        (state == ModelScanState::scanning || state == ModelScanState::paused) && running
            ? (state == ModelScanState::paused ? GroupFigures::Activity::paused : GroupFigures::Activity::scanning)
            : GroupFigures::Activity::none;
    figures.recommendedToAdd = tally.recommendedToAdd();
    return figures;
}

// The internal pointer tells the two levels apart: a group row's index has none, an item's points
// to its group. An index from before a change of the rows must not be passed in, as its row number
// is used unchecked.
const CandidateTableModel::GroupRows* CandidateTableModel::groupOf(const QModelIndex& index) const {
    if (!index.isValid() || index.internalPointer() != nullptr) return nullptr;
    return groups_[static_cast<std::size_t>(index.row())].get();
}

// Null for a group row as well as for an invalid index, so it also tells whether the index is an
// item's.
const CandidateTableModel::GroupRows* CandidateTableModel::itemGroup(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return static_cast<const GroupRows*>(index.internalPointer());
}

// The group must be a shown one; for another the number of groups comes back, one past the last
// row.
int CandidateTableModel::rowOf(const GroupRows* group) const {
    const auto found =
        std::find_if(groups_.begin(), groups_.end(), [group](const auto& shown) { return shown.get() == group; });
    return static_cast<int>(found - groups_.begin());
}

bool CandidateTableModel::isGroupRow(const QModelIndex& index) const { return groupOf(index) != nullptr; }

TableRowValue CandidateTableModel::rowValue(const QModelIndex& index) const {
    if (const GroupRows* group = groupOf(index)) {
        return {group->id, TableRowValue::Group{group->id}, group->figures.eligibleBytes,
                model_.localizer().text(group->title)};
    }
    const GroupRows* group = itemGroup(index);
    if (!group) return {};
    const CandidateID& id = group->items[static_cast<std::size_t>(index.row())].id;
    // May be null while the results have moved on and the rows have not. The row keeps its id
    // then, with a size of 0 and no name.
    const Candidate* found = candidate(index);
    return {TableRowValue::itemRowID(id), TableRowValue::Item{id}, found ? RowOrder::sizeKey(*found) : 0,
            found ? model_.localizer().text(found->name) : std::string()};
}

QModelIndex CandidateTableModel::indexOfRow(const std::string& id) const {
    // The prefix parts the two kinds of id: c:abc is the item abc, while a group made here has an
    // id such as provider:abc.
    if (!id.starts_with("c:")) {
        const auto found =
            std::find_if(groups_.begin(), groups_.end(), [&id](const auto& group) { return group->id == id; });
        return found == groups_.end() ? QModelIndex() : index(static_cast<int>(found - groups_.begin()), 0);
    }
    const CandidateID candidate{id.substr(2)};
    const auto shown = shown_.find(std::hash<CandidateID>{}(candidate));
    // Without an entry for the hash, no shown item has this id.
    if (shown == shown_.end()) return {};
    // Another id of the same hash may have taken the entry: then every group is looked through.
    std::optional<std::size_t> position = positionIn(*shown->second, candidate);
    const GroupRows* group = shown->second;
    // Runs only when the first look failed, and ends at the group that holds the id.
    for (auto other = groups_.begin(); !position && other != groups_.end(); ++other) {
        group = other->get();
        position = positionIn(*group, candidate);
    }
    return position ? createIndex(static_cast<int>(*position), 0, group) : QModelIndex();
}

// Compares whole ids, which settles the case of two with one hash. It walks the group, since no
// row numbers are kept.
std::optional<std::size_t> CandidateTableModel::positionIn(const GroupRows& group, const CandidateID& id) {
    const auto found =
        std::find_if(group.items.begin(), group.items.end(), [&id](const Row& item) { return item.id == id; });
    if (found == group.items.end()) return std::nullopt;
    return static_cast<std::size_t>(found - group.items.begin());
}

// Looked up by id and not through the row's pointer, because the results may have been replaced
// since the rows were placed. Null for a group row and for a candidate that is gone, so callers
// must check.
const Candidate* CandidateTableModel::candidate(const QModelIndex& index) const {
    const GroupRows* group = itemGroup(index);
    if (!group) return nullptr;
    const CandidateID& id = group->items[static_cast<std::size_t>(index.row())].id;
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

ReviewGroup CandidateTableModel::reviewGroup(const QModelIndex& index) const {
    const GroupRows* group = groupOf(index);
    if (!group) return {};
    // The items and the stale set are pointers into the current results: use the group before
    // these change. The sort keys are left empty.
    return ReviewGroup{group->id, group->source, group->title, candidatesOf(*group), {}, &model_.results().stale};
}

bool CandidateTableModel::isStale(const Candidate& candidate) const {
    return model_.results().stale.contains(candidate.id);
}

// Tries three looks in turn: a box for what is selected or can be, a pause sign when only the
// brake on its source holds a selectable candidate back, and otherwise a sign with the reason.
CandidateTableModel::SelectionCell CandidateTableModel::selectionCell(const Candidate& candidate) const {
    const bool selected = model_.selection().contains(candidate.id);
    if (showsCheckbox(candidate, model_.canSelectNow())) {
        return {SelectionCell::Look::checkbox,
                selected ? CheckboxMark::on : CheckboxMark::off,
                {},
                L::roomfind::rowCheckboxHelp(),
                false};
    }
    if (candidate.isSelectable()) {
        if (const auto brake = model_.cleanupBrake()) {
            if (auto reason = brake->reason(candidate.providerID)) {
                // The closing true is readsHelp: a screen reader speaks this reason, while
                // accessibleText leaves the plain unavailable look silent.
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
                // A path of unknown identity is drawn as a document, like one that is not a
                // directory. Only directories are asked whether they are packages.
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
        if (!group->figures.mark) return;
        // Only a full mark clears the group; from off and from mixed alike a click selects.
        model_.setGroupSelected(reviewGroup(index), *group->figures.mark != CheckboxMark::on);
        return;
    }
    const Candidate* found = candidate(index);
    // The other looks are signs and not boxes, so a click on them does nothing.
    if (!found || selectionCell(*found).look != SelectionCell::Look::checkbox) return;
    // The model may replace the results while it acts: act on a copy.
    const Candidate copy = *found;
    model_.toggleSelection(copy);
}

void CandidateTableModel::selectRecommended(const QModelIndex& index) {
    const GroupRows* group = groupOf(index);
    // The same condition by which the status cell offers the action, so a click without the offer
    // does nothing.
    if (!group || group->figures.recommendedToAdd == 0) return;
    model_.selectRecommended(reviewGroup(index).items);
}

QModelIndex CandidateTableModel::index(int row, int column, const QModelIndex& parent) const {
    // Out of range gives an invalid index and no failure, as views also probe past the edges.
    if (column < 0 || column >= columns || row < 0) return {};
    if (!parent.isValid()) return row < static_cast<int>(groups_.size()) ? createIndex(row, column) : QModelIndex();
    const GroupRows* group = groupOf(parent);
    if (!group) return {};
    // An item's index carries its group and not the item's own address, which changes when the
    // rows are sorted or their vector grows.
    return row < static_cast<int>(group->items.size()) ? createIndex(row, column, group) : QModelIndex();
}

QModelIndex CandidateTableModel::parent(const QModelIndex& child) const {
    const GroupRows* group = itemGroup(child);
    // Column 0 whatever the child's column, since by Qt's convention only the first column has
    // children. A group row has no parent.
    return group ? createIndex(rowOf(group), 0) : QModelIndex();
}

int CandidateTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(groups_.size());
    // Matches parent(): cells beside the first column have no children, or the same items would
    // appear under several parents.
    if (parent.column() != 0) return 0;
    const GroupRows* group = groupOf(parent);
    return group ? static_cast<int>(group->items.size()) : 0;
}

int CandidateTableModel::columnCount(const QModelIndex&) const { return columns; }

// A view asks every row's flags each time it lays the rows out: they are read from the rows alone.
Qt::ItemFlags CandidateTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    bool checkbox = false;
    if (const GroupRows* group = groupOf(index)) {
        // Kept with the figures, as an item's box is kept in its row. Both must be renewed before
        // dataChanged goes out, or the view reads old flags.
        checkbox = group->figures.mark.has_value();
    } else if (const GroupRows* items = itemGroup(index)) {
        // Lets the view skip asking an item for children.
        flags |= Qt::ItemNeverHasChildren;
        checkbox = items->items[static_cast<std::size_t>(index.row())].checkbox;
    }
    if (index.column() == Column::selection && checkbox) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// A group's mark is the one kept with its figures, an item's is worked out from the selection at
// this moment.
std::optional<CheckboxMark> CandidateTableModel::checkboxMark(const QModelIndex& index) const {
    if (const GroupFigures* figures = groupFigures(index)) return figures->mark;
    const Candidate* found = candidate(index);
    if (!found) return std::nullopt;
    const SelectionCell cell = selectionCell(*found);
    if (cell.look != SelectionCell::Look::checkbox) return std::nullopt;
    return cell.mark;
}

// Turns a wanted state into a click, because clicking toggles: a box that is already on and asked
// to be on is left alone, while a mixed one is clicked. True means that the cell has a box, not
// that it changed. The view hears of a change from refreshFigures, which runs on selectionChanged.
bool CandidateTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != Column::selection) return false;
    const std::optional<CheckboxMark> mark = checkboxMark(index);
    if (!mark) return false;
    const bool wantsOn = value.toInt() == Qt::Checked;
    if (wantsOn != (*mark == CheckboxMark::on)) clickCheckbox(index);
    return true;
}

QVariant CandidateTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const Localizer& localizer = model_.localizer();
    // The checkbox column shows no title; a screen reader names it by what its cells say.
    if (role == Qt::AccessibleTextRole && section == Column::selection) {
        return localizer.qtext(L::roomfind::checkboxSelectedA11y());
    }
    if (role != Qt::DisplayRole) return {};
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
        // The selection column has an empty title; its spoken name was given above.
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
            // Without help there is no value at all, so no empty tip opens.
            return help.isEmpty() ? QVariant() : QVariant(plainToolTip(help));
        }
        case Qt::AccessibleTextRole:
            return accessibleText(index);
        case Qt::CheckStateRole: {
            if (index.column() != Column::selection) return {};
            const std::optional<CheckboxMark> mark = checkboxMark(index);
            // No value means no box, which is also how RowCell tells the two apart.
            if (!mark) return {};
            return *mark == CheckboxMark::on      ? Qt::Checked
                   : *mark == CheckboxMark::mixed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked;
        }
        case Qt::TextAlignmentRole:
            return index.column() == Column::size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        // The id that indexOfRow turns back into an index once the rows have been rebuilt.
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
            case Column::status: {
                QStringList parts;
                if (figures.activity != GroupFigures::Activity::none) {
                    parts << localizer.qtext(figures.activity == GroupFigures::Activity::paused
                                                 ? L::roomfind::groupRowPaused()
                                                 : L::roomfind::groupRowScanning());
                }
                // The offer to select the recommended items takes the place of the note. A running
                // or paused scan is named before either, so a cell can hold two parts.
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
    const Candidate* found = candidate(index);
    // A candidate gone from the results reads as empty until the rows are built again.
    if (!found) return {};
    switch (index.column()) {
        case Column::name:
            return localizer.qtext(found->name);
        case Column::itemClass:
            return localizer.qtext(ClassStyle::forCandidate(*found).label);
        case Column::owner:
            return found->owner() ? localizer.qtext(*found->owner()) : QString::fromStdString(emDash);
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
            case Column::status:
                // The tip follows what the cell shows: the offer first, then the note. The scan's
                // help comes last, so it appears beside a note that has no help of its own, such
                // as the one of an information-only group.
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
            // Repeats the status whole, as a narrow column may cut it short.
            return cellText(index);
        default:
            return {};
    }
}

QString CandidateTableModel::accessibleText(const QModelIndex& index) const {
    const Localizer& localizer = model_.localizer();
    if (index.column() == Column::selection) {
        if (const GroupFigures* figures = groupFigures(index)) {
            // An empty string is still a valid value, so RowCell takes it as the name and does not
            // fall back to the shown text.
            return figures->mark ? localizer.qtext(ReviewCheckbox::accessibleText(*figures->mark)) : QString();
        }
        const Candidate* found = candidate(index);
        if (!found) return {};
        const SelectionCell cell = selectionCell(*found);
        if (cell.look == SelectionCell::Look::checkbox) {
            return localizer.qtext(ReviewCheckbox::accessibleText(cell.mark));
        }
        return cell.readsHelp ? localizer.qtext(cell.help) : QString();
    }
    if (index.column() == Column::name) {
        // A group reads with its number of items, an item with its shortened path, which tells
        // apart two of the same name.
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
    // An empty cell reads as a missing value rather than as nothing.
    const QString text = cellText(index);
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

}  // namespace qm
