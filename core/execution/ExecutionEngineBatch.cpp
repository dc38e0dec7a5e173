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
        ItemOutcome outcome;
        if (unlinked_.counted() != ready.linksCounted || Steady::now() - ready.walkedAt >= walkLifetime ||
            std::ranges::any_of(actedOn, [&](const std::string& other) { return overlap(path, other); })) {
            outcome = removePathItem(item, path, options);
        } else {
            if (Steady::now() - lookedAt >= lookLifetime) {
                lookedAt = Steady::now();
                look = services_.processes->executables();
            }
            const auto began = Steady::now();
            outcome = removeCleared(item, *cleared, options, &look);
            const auto entries = static_cast<std::int64_t>(cleared->manifest.size());
            if (removesEntryByEntry(item) && entries > 0) {
                removalPerEntry_ = (removalPerEntry_ + (Steady::now() - began) / entries) / 2;
            }
        }
        ready.state = std::move(outcome);
        ready.finishedAt = services_.clock();
        settled(ready);
        actedOn.push_back(path);
    }
}

}  // namespace qm
