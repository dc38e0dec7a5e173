// The Put Back list: the trashed items of the reports with whether each can go back, and putting
// items back through the put-back queue, whose answers the model takes a few at a time.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/PutBackQueue.h"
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
    std::vector<TrashedItem> request;
    std::vector<std::string> marked;
    for (const TrashedItem& item : items) {
        if (!puttingBack_.insert(item.id()).second) continue;
        request.push_back(item);
        marked.push_back(item.id());
    }
    if (request.empty()) return;
    emit puttingBackChanged();
    putBackItemsDidChange(std::move(marked));
    if (!putBackQueue_) makePutBackQueue();
    putBackQueue_->add(std::move(request));
}

void AppModel::makePutBackQueue() {
    PutBackQueue::Host host;
    host.mover = [this](const TrashedItem& item) {
        std::vector<std::string> roots = allowedRoots();
        const std::vector<std::string> pluginRoots = pluginRootPaths();
        const bool inPluginFolder =
            std::any_of(pluginRoots.begin(), pluginRoots.end(),
                        [&item](const std::string& root) { return item.originalPath.starts_with(root + "/"); });
        if (inPluginFolder) roots.insert(roots.end(), pluginRoots.begin(), pluginRoots.end());
        return [move = services_.putBackMove, item, roots = std::move(roots), clock = services_.clock,
                journal = services_.settingsStore->journalURL()] {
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
            return PutBackQueue::Attempt{refusal.value_or(PutBackState{PutBackState::BackInPlace{}}), !refusal};
        };
    };
    host.clock = services_.clock;
    host.localizer = services_.localizer;
    host.publish = [this](PutBackProgress progress) { takePutBackProgress(std::move(progress)); };
    host.ended = [this](std::vector<AlertPart> alert, bool anyPutBack) {
        if (!alert.empty()) setAlertParts(std::move(alert));
        // The scan starts from the event loop, once the window has drawn what the put back changed.
        if (anyPutBack) QMetaObject::invokeMethod(this, &AppModel::startScan, Qt::QueuedConnection);
    };
    putBackQueue_ = new PutBackQueue(std::move(host), PutBackQueue::publishingInterval, this);
}

// One change for what the answers since the last one did: the fields signal once each, and the
// change names the items whose fields it changed (the answered ones first, in their order), none
// of the others.
void AppModel::takePutBackProgress(PutBackProgress progress) {
    std::vector<std::string> touched;
    std::set<std::string> named;
    const auto touch = [&](const std::string& key) {
        if (named.insert(key).second) touched.push_back(key);
    };
    for (const std::string& key : progress.handled) {
        if (puttingBack_.erase(key) == 1) touch(key);
    }
    keepSystemRefusals(putBackStates_, progress.states);
    bool statesChanged = false;
    for (auto& [key, state] : progress.states) {
        const auto known = putBackStates_.find(key);
        if (known != putBackStates_.end() && known->second == state) continue;
        putBackStates_.insert_or_assign(key, std::move(state));
        statesChanged = true;
        touch(key);
    }
    for (auto& [key, time] : progress.times) {
        putBackTimes_.insert_or_assign(key, time);
        touch(key);
    }
    if (statesChanged) emit putBackStatesChanged();
    if (!progress.times.empty()) emit putBackTimesChanged();
    emit puttingBackChanged();
    putBackItemsDidChange(std::move(touched));
}

void AppModel::putBackItemsDidChange(std::optional<std::vector<std::string>> touched) {
    putBackChange_ = PutBackChange{std::move(touched)};
    emit putBackItemsChanged();
}

}  // namespace qm
