// The Always keep list's actions and the protection they make felt at once.
#include <algorithm>
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/Attempt.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// What one store call left: its outcome, and the store's state afterwards.
template <typename Value>
struct StoreCall {
    Attempt<Value> call;
    ExclusionStore::Snapshot snapshot;
};

// A store call and the protection its list makes, compiled on the worker beside the call: the
// profile takes long enough to stall the GUI thread.
template <typename Value>
struct Reprotection {
    ProtectionEngine engine;
    StoreCall<Value> store;
};

// Runs the call on the store, then takes its snapshot, whether the call worked or not.
template <typename Call>
auto callStore(ExclusionStore& store, Call&& call) {
    StoreCall<std::invoke_result_t<Call&, ExclusionStore&>> outcome{attempt([&] { return call(store); }), {}};
    outcome.snapshot = store.snapshot();
    return outcome;
}

using ProtectedList = std::pair<ExclusionStore::Snapshot, ProtectionEngine>;

// The store's list and problem, and the protection the list makes.
ProtectedList protectedList(const ExclusionStore& store,
                            const std::function<ProtectionEngine(const std::vector<Exclusion>&)>& protect) {
    ExclusionStore::Snapshot snapshot = store.snapshot();
    ProtectionEngine engine = protect(snapshot.exclusions);
    return {std::move(snapshot), std::move(engine)};
}

// The path protection judges for the candidate: a path item's path, else its location when that
// is a full path; none for Docker objects, simulators and information rows.
std::optional<std::string> judgedPath(const Candidate& candidate) {
    if (const auto* path = std::get_if<CandidateKind::Path>(&candidate.kind.value)) return path->path;
    if (candidate.location.starts_with("/")) return candidate.location;
    return std::nullopt;
}

bool isContainsProtectedItems(const Restriction& restriction) {
    return std::holds_alternative<Restriction::ContainsProtectedItems>(restriction.value);
}

// The candidate as the protection sees it now, or none when it stays as it is. Protection is
// only ever added: lifting it takes a new scan.
std::optional<Candidate> reprotected(const Candidate& candidate, const ProtectionEngine& protection) {
    const auto path = judgedPath(candidate);
    if (!path) return std::nullopt;
    ProtectionDecision decision = protection.evaluate(*path);
    const std::size_t inside = decision.isProtected ? 0 : protection.protectedPathsInside(*path).size();
    if (!decision.isProtected && inside == 0) return std::nullopt;
    Candidate changed = candidate;
    changed.itemClass = ItemClass::protected_;
    changed.availableMethods.clear();
    changed.isRecommended = false;
    if (decision.isProtected) {
        changed.editRare().protection = std::move(decision);
    } else {
        // One restriction that counts the rules inside, however often protection is reapplied.
        erase_if(changed.editRare().restrictions, isContainsProtectedItems);
        changed.editRare().restrictions.push_back(
            Restriction{Restriction::ContainsProtectedItems{static_cast<std::int64_t>(inside)}});
    }
    if (changed == candidate) return std::nullopt;
    return changed;
}

}  // namespace

void AppModel::takeExclusions(ExclusionStore::Snapshot snapshot) {
    setExclusions(std::move(snapshot.exclusions));
    setExclusionProblem(std::move(snapshot.problem));
    pruneSelection();
}

void AppModel::addAlwaysKeep(std::string path, std::optional<std::string> note, Done done) {
    WorkerFlow::run(
        this,
        [store = services_.exclusionStore, path = std::move(path), note = std::move(note),
         protect = protectionMaker()] {
            auto added = callStore(*store, [&](ExclusionStore& list) { return list.add(path, note); });
            return Reprotection<Exclusion>{protect(added.snapshot.exclusions), std::move(added)};
        },
        [this, done = std::move(done)](WorkOutcome<Reprotection<Exclusion>> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::alwaysKeepSaveFailed(*failure));
                return followExclusionStore(std::move(done));
            }
            auto& [engine, added] = outcome.value();
            if (added.call.failure) setAlert(L::alert::alwaysKeepSaveFailed(*added.call.failure));
            takeExclusions(std::move(added.snapshot));
            reapplyProtection(engine);
            if (done) done();
        },
        WorkerFlow::AtQuit::keep);
}

void AppModel::removeAlwaysKeep(Uuid id, Done done) {
    WorkerFlow::run(
        this,
        [store = services_.exclusionStore, id] {
            return callStore(*store, [&](ExclusionStore& list) { return list.remove(id); });
        },
        [this, done = std::move(done)](WorkOutcome<StoreCall<bool>> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::alwaysKeepRemoveFailed(*failure));
                return followExclusionStore(std::move(done));
            }
            auto& removal = outcome.value();
            if (removal.call.failure) {
                setAlert(L::alert::alwaysKeepRemoveFailed(*removal.call.failure));
            } else if (*removal.call.value) {
                setAlert(L::alert::alwaysKeepRemoved());
            }
            takeExclusions(std::move(removal.snapshot));
            if (done) done();
        },
        WorkerFlow::AtQuit::keep);
}

void AppModel::retryAlwaysKeep(Done done) {
    WorkerFlow::run(
        this,
        [store = services_.exclusionStore, protect = protectionMaker()] {
            store->reload();
            return protectedList(*store, protect);
        },
        [this, done = std::move(done)](WorkOutcome<ProtectedList> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::alwaysKeepStillUnreadable(*failure));
            } else {
                auto& [snapshot, engine] = outcome.value();
                takeExclusions(std::move(snapshot));
                reapplyProtection(engine);
                if (exclusionProblem_) setAlert(L::alert::alwaysKeepStillUnreadable(*exclusionProblem_));
            }
            if (done) done();
        });
}

void AppModel::followExclusionStore(Done done) {
    WorkerFlow::run(
        this,
        [store = services_.exclusionStore, protect = protectionMaker()] { return protectedList(*store, protect); },
        [this, done = std::move(done)](WorkOutcome<ProtectedList> outcome) {
            // The alert already says that the call failed.
            if (!outcome.failure()) {
                auto& [snapshot, engine] = outcome.value();
                takeExclusions(std::move(snapshot));
                reapplyProtection(engine);
            }
            if (done) done();
        });
}

void AppModel::startNewAlwaysKeepList(Done done) {
    WorkerFlow::run(
        this,
        [store = services_.exclusionStore] {
            return callStore(*store, [](ExclusionStore& list) { return list.setAsideUnreadableList(); });
        },
        [this, done = std::move(done)](WorkOutcome<StoreCall<std::string>> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::alwaysKeepNewListFailed(*failure));
                return followExclusionStore(std::move(done));
            }
            auto& newList = outcome.value();
            if (newList.call.failure) {
                setAlert(L::alert::alwaysKeepNewListFailed(*newList.call.failure));
            } else {
                const std::string& setAside = *newList.call.value;
                setAlert(L::alert::alwaysKeepNewListStarted(setAside.substr(setAside.rfind('/') + 1)));
            }
            takeExclusions(std::move(newList.snapshot));
            if (done) done();
        },
        WorkerFlow::AtQuit::keep);
}

void AppModel::reapplyProtection() { reapplyProtection(protection()); }

void AppModel::reapplyProtection(const ProtectionEngine& engine) {
    std::vector<Candidate> changed;
    for (const auto& [id, candidate] : results_.candidates) {
        if (auto protectedNow = reprotected(candidate, engine)) changed.push_back(std::move(*protectedNow));
    }
    if (!changed.empty()) {
        updateResults([&](ScanResults& results) {
            for (const Candidate& candidate : changed) results.update(candidate);
        });
    }
    if (services_.plugins) services_.plugins->applyProtection(engine, services_.pluginLocations);
    pruneSelection();
}

}  // namespace qm
