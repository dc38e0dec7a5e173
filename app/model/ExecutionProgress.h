#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/execution/DeletionPlan.h"
#include "core/execution/ItemResult.h"
#include "core/execution/PlanItem.h"

namespace qm {

// How far a running removal has come: the results so far and the item being removed. The plan is
// shared, never copied: the progress is published after every item of a run of thousands.
struct ExecutionProgress {
    std::shared_ptr<const DeletionPlan> plan;
    std::vector<ItemResult> results{};
    std::optional<PlanItem> current{};
    bool cancelRequested = false;

    bool operator==(const ExecutionProgress&) const = default;
};

}  // namespace qm
