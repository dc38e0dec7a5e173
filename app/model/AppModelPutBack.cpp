// The Put Back list: the trashed items of the reports with whether each can go back, and putting
// items back one at a time, each request after the one before.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/UnsavedReport.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/execution/AuditReportReader.h"
#include "core/execution/PutBack.h"
#include "core/execution/PutBackError.h"
#include "core/execution/PutBackJournal.h"

namespace qm {

namespace {

// What one status read found, and which of the reports not written before it wrote now.
struct PutBackLoad {
    std::vector<Uuid> written;
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> states;
    std::map<std::string, Timestamp> times;
};

// What one put back did: the item's state afterwards, whether it was moved, and the states read
// again of the items moved to the same Trash path.
struct PutBackAttempt {
    PutBackState state;
    bool moved = false;
    std::map<std::string, PutBackState> sharing;
};

// The state a failed move leaves the item in.
PutBackState stateAfterRefusal(const PutBackError& error) {
    if (const auto* notReady = std::get_if<PutBackError::NotReady>(&error.value())) return notReady->state;
    return PutBackState{PutBackState::Unreadable{error.message()}};
}

// Without access the disk is not touched; a read that fails (the mount table, say) leaves the
// item unreadable with its error.
PutBackState readThroughGate(const ReadGate& gate, const std::function<PutBackState(const TrashedItem&)>& readState,
                             const TrashedItem& item) {
    if (!gate.isOpen()) return PutBackState{PutBackState::Unreadable{L::model::putBackNotCheckedNoAccess()}};
    try {
        return readState(item);
    } catch (const std::exception& error) {
        return PutBackState{PutBackState::Unreadable{LocalizedMessage::describing(error)}};
    }
}

// The states read, except that the system's refusal stays known while the disk still looks ready.
void keepSystemRefusals(const std::map<std::string, PutBackState>& known, std::map<std::string, PutBackState>& read) {
    for (auto& [key, state] : read) {
        const auto found = known.find(key);
        if (found != known.end() && found->second.is<PutBackState::NotPermitted>() && state.is<PutBackState::Ready>()) {
            state = found->second;
        }
    }
}

}  // namespace

struct AppModel::PutBackRun {
    std::vector<TrashedItem> items;
    std::size_t next = 0;
    std::int64_t putBack = 0;
    std::int64_t notPutBack = 0;
    // "<name>: <explanation>" of every item kept in the Trash.
    std::vector<std::string> kept;
};

void AppModel::reloadPutBack() {
    const std::int64_t generation = putBackLoadGeneration_ + 1;
    setPutBackLoadGeneration(generation);
    WorkerFlow::run(
        this,
        [reports = services_.settingsStore->reportsDirectory(), journal = services_.settingsStore->journalURL(),
         gate = putBackGate_, readState = services_.putBackState, unsaved = unsavedReports_] {
            PutBackLoad load;
            std::vector<AuditReport> unwritten;
            for (const std::shared_ptr<UnsavedReport>& report : unsaved) {
                if (report->retry(reports)) {
                    load.written.push_back(report->report().id);
                } else {
                    unwritten.push_back(report->report());
                }
            }
            std::vector<AuditReport> read = AuditReportReader::reports(reports);
            read.insert(read.end(), std::make_move_iterator(unwritten.begin()),
                        std::make_move_iterator(unwritten.end()));
            load.items = PutBack::trashedItems(read);
            // Of two items with one key the first counts.
            for (const TrashedItem& item : load.items)
                load.states.try_emplace(item.id(), readThroughGate(*gate, readState, item));
            PutBack::keepLatestMoveReady(load.items, load.states);
            load.times = PutBackJournal::putBackDates(journal);
            return load;
        },
        [this, generation](WorkOutcome<PutBackLoad> load) {
            if (!load.hasValue()) return;
            // A report written now is on the disk for every later read, and listed in Reports.
            const std::vector<Uuid>& written = load.value().written;
            if (!written.empty()) {
                std::erase_if(unsavedReports_, [&written](const std::shared_ptr<UnsavedReport>& report) {
                    return std::find(written.begin(), written.end(), report->report().id) != written.end();
                });
                loadReports();
            }
            // A newer read is under way or has already applied.
            if (generation != putBackLoadGeneration_) return;
            std::map<std::string, PutBackState> states = std::move(load.value().states);
            keepSystemRefusals(putBackStates_, states);
            setPutBackStates(std::move(states));
            setTrashedItems(std::move(load.value().items));
            setPutBackTimes(std::move(load.value().times));
        });
}

void AppModel::putBack(const std::vector<TrashedItem>& items) {
    auto run = std::make_shared<PutBackRun>();
    std::vector<std::string> marked;
    for (const TrashedItem& item : items) {
        if (!puttingBack_.insert(item.id()).second) continue;
        run->items.push_back(item);
        marked.push_back(item.id());
    }
    if (run->items.empty()) return;
    emit puttingBackChanged();
    putBackItemsDidChange(std::move(marked));
    putBackRuns_.push_back(run);
    if (putBackRuns_.size() == 1) putBackNext(run);
}

void AppModel::putBackNext(const std::shared_ptr<PutBackRun>& run) {
    if (run->next == run->items.size()) {
        endPutBack(*run);
        putBackRuns_.pop_front();
        if (!putBackRuns_.empty()) putBackNext(putBackRuns_.front());
        return;
    }
    const TrashedItem& item = run->items[run->next];
    std::vector<std::string> roots = allowedRoots();
    const std::vector<std::string> pluginRoots = pluginRootPaths();
    const bool inPluginFolder = std::any_of(pluginRoots.begin(), pluginRoots.end(), [&item](const std::string& root) {
        return item.originalPath.starts_with(root + "/");
    });
    if (inPluginFolder) roots.insert(roots.end(), pluginRoots.begin(), pluginRoots.end());
    // Every item moved to the same Trash path is read again after the move: which of them can go
    // back, or is back in place, changes with it.
    // The item itself takes its place among them, so an earlier move stays not ready after it.
    std::vector<TrashedItem> sharing;
    for (const TrashedItem& other : trashedItems_) {
        if (other.trashPath == item.trashPath) sharing.push_back(other);
    }
    if (std::none_of(sharing.begin(), sharing.end(),
                     [&item](const TrashedItem& other) { return other.id() == item.id(); }))
        sharing.push_back(item);
    WorkerFlow::run(
        this,
        [move = services_.putBackMove, item, roots = std::move(roots), clock = services_.clock,
         journal = services_.settingsStore->journalURL(), sharing = std::move(sharing), gate = putBackGate_,
         readState = services_.putBackState] {
            std::optional<PutBackState> refusal;
            try {
                move(item, roots);
            } catch (const CancellationError&) {
                throw;
            } catch (const PutBackError& error) {
                refusal = stateAfterRefusal(error);
            } catch (const std::exception& error) {
                refusal = PutBackState{PutBackState::Unreadable{LocalizedMessage::describing(error)}};
            }
            // A journal that cannot be written does not stop the put back; a refusal is never
            // recorded as a put back, even when the item was found back in place.
            ExecutionJournal(journal).appendRecord(PutBackJournal::record(item, refusal, clock()));
            PutBackAttempt attempt{refusal.value_or(PutBackState{PutBackState::BackInPlace{}}), !refusal, {}};
            for (const TrashedItem& other : sharing) {
                attempt.sharing.emplace(
                    other.id(), other.id() == item.id() ? attempt.state : readThroughGate(*gate, readState, other));
            }
            PutBack::keepLatestMoveReady(sharing, attempt.sharing);
            return attempt;
        },
        // One answer changes the fields of its own item and those sharing its Trash path, in
        // place: its cost does not grow with the number of items listed.
        [this, run](WorkOutcome<PutBackAttempt> outcome) {
            const TrashedItem& done = run->items[run->next++];
            std::vector<std::string> touched{done.id()};
            // A move that was cancelled leaves the item in the Trash, its state and the journal
            // untouched; one that failed otherwise is named with the error among those kept.
            if (auto failure = outcome.failure()) {
                if (outcome.wasCancelled()) {
                    ++run->notPutBack;
                } else {
                    run->kept.push_back(done.name + ": " + localizer().text(*failure));
                }
                puttingBack_.erase(done.id());
                emit puttingBackChanged();
                putBackItemsDidChange(std::move(touched));
                putBackNext(run);
                return;
            }
            PutBackAttempt& attempt = outcome.value();
            if (attempt.moved) {
                ++run->putBack;
                putBackTimes_.insert_or_assign(done.id(), services_.clock());
                emit putBackTimesChanged();
            } else if (!attempt.state.is<PutBackState::BackInPlace>()) {
                run->kept.push_back(done.name + ": " + localizer().text(attempt.state.explanation()));
            }
            keepSystemRefusals(putBackStates_, attempt.sharing);
            bool statesChanged = false;
            for (auto& [key, state] : attempt.sharing) {
                const auto known = putBackStates_.find(key);
                if (known != putBackStates_.end() && known->second == state) continue;
                putBackStates_.insert_or_assign(key, std::move(state));
                statesChanged = true;
                if (key != done.id()) touched.push_back(key);
            }
            if (statesChanged) emit putBackStatesChanged();
            puttingBack_.erase(done.id());
            emit puttingBackChanged();
            putBackItemsDidChange(std::move(touched));
            putBackNext(run);
        });
}

void AppModel::putBackItemsDidChange(std::optional<std::vector<std::string>> touched) {
    putBackChange_ = PutBackChange{std::move(touched)};
    emit putBackItemsChanged();
}

void AppModel::endPutBack(const PutBackRun& run) {
    std::vector<AlertPart> parts;
    if (run.notPutBack >= 1) parts.push_back({L::alert::putBackAccessForgotten(run.notPutBack), "\n"});
    if (!run.kept.empty()) {
        std::string lines;
        for (const std::string& line : run.kept) lines += (lines.empty() ? "" : "\n") + line;
        parts.push_back({L::alert::putBackKeptInTrash(lines), "\n"});
    }
    // Everything put back shows no alert.
    if (!parts.empty()) {
        parts.back().separator.clear();
        if (run.putBack >= 1) parts.insert(parts.begin(), AlertPart{L::alert::putBackPutBackCount(run.putBack), " "});
        setAlertParts(std::move(parts));
    }
    // The scan starts from the event loop, once the window has drawn what the put back changed.
    if (run.putBack >= 1) QMetaObject::invokeMethod(this, &AppModel::startScan, Qt::QueuedConnection);
}

}  // namespace qm
