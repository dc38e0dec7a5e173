#include <algorithm>
#include <chrono>

#include "core/execution/ExecutionEngine.h"
#include "core/fs/ProtectionPaths.h"

namespace qm {

namespace {

// Whether one of the two paths is the other or lies inside it.
bool overlap(const std::string& path, const std::string& other) {
    return liesInside(path, other) || liesInside(other, path);
}

// Lends a session to the removals made while it lives.
class LentSession {
public:
    LentSession(RemovalSession*& lent, RemovalSession& session) : lent_(lent) { lent_ = &session; }
    ~LentSession() { lent_ = nullptr; }
    LentSession(const LentSession&) = delete;
    LentSession& operator=(const LentSession&) = delete;

private:
    RemovalSession*& lent_;
};

}  // namespace

void ExecutionEngine::carryOut(std::vector<Batched>& batch, const ExecutionOptions& options,
                               const std::function<void(const Batched&)>& settled) {
    using Steady = std::chrono::steady_clock;
    const bool anyCleared = std::ranges::any_of(
        batch, [](const Batched& ready) { return std::holds_alternative<ClearedPath>(ready.state); });
    ExecutableIndex look;
    Steady::time_point lookedAt;
    // A look's age is counted from before the listing starts: the programs it read first were
    // read then.
    if (anyCleared) {
        lookedAt = Steady::now();
        look = services_.processes->executables();
    }
    std::vector<std::string> actedOn;
    // The batch's permanent removals in one folder share one staging folder and its record, so
    // that one sync serves them all; it goes once the batch is carried out.
    RemovalSession removals;
    const LentSession lent(batchRemovals_, removals);
    for (auto& ready : batch) {
        const auto* cleared = std::get_if<ClearedPath>(&ready.state);
        if (cleared == nullptr) {
            ready.finishedAt = services_.clock();
            settled(ready);
            continue;
        }
        if (cancelRequested_ && !ready.told) {
            ready.begun = false;
            continue;
        }
        const PlanItem& item = *ready.item;
        const std::string path = cleared->path;
        // A walk of the item must not meet a staging folder made inside it.
        removals.closeWithin(path);
        ItemOutcome outcome;
        if (unlinked_.counted() != ready.linksCounted || Steady::now() - ready.walkedAt >= walkLifetime ||
            std::ranges::any_of(actedOn, [&](const std::string& other) { return overlap(path, other); })) {
            outcome = removePathItem(item, path, options);
        } else {
            if (Steady::now() - lookedAt >= lookLifetime) {
                lookedAt = Steady::now();
                look = services_.processes->executables();
            }
            outcome = removeCleared(item, *cleared, options, &look);
        }
        ready.state = std::move(outcome);
        ready.finishedAt = services_.clock();
        settled(ready);
        actedOn.push_back(path);
    }
}

}  // namespace qm
