// The Put Back list: the trashed items of the reports with whether each can go back, and putting
// items back one at a time, each request after the one before.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/execution/AuditReportReader.h"
#include "core/execution/PutBack.h"
#include "core/execution/PutBackError.h"
#include "core/execution/PutBackJournal.h"

namespace qm {

namespace {

// What one status read found.
struct PutBackLoad {
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> states;
    std::map<std::string, Timestamp> times;
};

// The state a failed move leaves the item in.
PutBackState stateAfterRefusal(const PutBackError& error) {
    if (const auto* notReady = std::get_if<PutBackError::NotReady>(&error.value())) return notReady->state;
    return PutBackState{PutBackState::Unreadable{error.message()}};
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
         gate = putBackGate_, readState = services_.putBackState] {
            PutBackLoad load;
            load.items = PutBack::trashedItems(AuditReportReader::reports(reports));
            for (const TrashedItem& item : load.items) {
                // Without access the disk is not touched; of two items with one key the first counts.
                load.states.try_emplace(
                    item.id(), gate->isOpen()
                                   ? readState(item)
                                   : PutBackState{PutBackState::Unreadable{L::model::putBackNotCheckedNoAccess()}});
            }
            load.times = PutBackJournal::putBackDates(journal);
            return load;
        },
        [this, generation](WorkOutcome<PutBackLoad> load) {
            // A newer read is under way or has already applied.
            if (generation != putBackLoadGeneration_ || !load.hasValue()) return;
            std::map<std::string, PutBackState> states = std::move(load.value().states);
            // The system's refusal stays known while the disk still looks ready.
            for (auto& [key, state] : states) {
                const auto known = putBackStates_.find(key);
                if (known != putBackStates_.end() && known->second.is<PutBackState::NotPermitted>() &&
                    state.is<PutBackState::Ready>()) {
                    state = known->second;
                }
            }
            setPutBackStates(std::move(states));
            setTrashedItems(std::move(load.value().items));
            setPutBackTimes(std::move(load.value().times));
        });
}

void AppModel::putBack(const std::vector<TrashedItem>& items) {
    std::set<std::string> keys = puttingBack_;
    auto run = std::make_shared<PutBackRun>();
    for (const TrashedItem& item : items) {
        if (keys.insert(item.id()).second) run->items.push_back(item);
    }
    if (run->items.empty()) return;
    setPuttingBack(std::move(keys));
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
    WorkerFlow::run(
        this,
        [move = services_.putBackMove, item, roots = std::move(roots), clock = services_.clock,
         journal = services_.settingsStore->journalURL()] {
            PutBackState state{PutBackState::BackInPlace{}};
            try {
                move(item, roots);
            } catch (const CancellationError&) {
                throw;
            } catch (const PutBackError& error) {
                state = stateAfterRefusal(error);
            } catch (const std::exception& error) {
                state = PutBackState{PutBackState::Unreadable{LocalizedMessage::describing(error)}};
            }
            // A journal that cannot be written does not stop the put back.
            ExecutionJournal(journal).appendRecord(PutBackJournal::record(item, state, clock()));
            return state;
        },
        [this, run](WorkOutcome<PutBackState> outcome) {
            const TrashedItem& done = run->items[run->next++];
            std::set<std::string> keys = puttingBack_;
            keys.erase(done.id());
            // A move that was cancelled leaves the item in the Trash, its state and the journal
            // untouched.
            if (!outcome.hasValue()) {
                ++run->notPutBack;
                setPuttingBack(std::move(keys));
                putBackNext(run);
                return;
            }
            const PutBackState& state = outcome.value();
            if (state.is<PutBackState::BackInPlace>()) {
                ++run->putBack;
                std::map<std::string, Timestamp> times = putBackTimes_;
                times[done.id()] = services_.clock();
                setPutBackTimes(std::move(times));
            } else {
                run->kept.push_back(done.name + ": " + localizer().text(state.explanation()));
            }
            std::map<std::string, PutBackState> states = putBackStates_;
            states.insert_or_assign(done.id(), state);
            setPutBackStates(std::move(states));
            setPuttingBack(std::move(keys));
            putBackNext(run);
        });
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
