#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/model/ExecutionProgress.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionReport.h"

namespace qm {

// The state of the plan sheet: a plan being built, shown for review, running, or done.
struct PlanFlow {
    struct Preparing {
        std::int64_t count = 0;
        bool operator==(const Preparing&) const = default;
    };
    struct Review {
        DeletionPlan plan;
        std::optional<LocalizedMessage> note{};
        bool operator==(const Review&) const = default;
    };
    struct Running {
        ExecutionProgress progress;
        bool operator==(const Running&) const = default;
    };
    struct Done {
        ExecutionReport report;
        // Shared with the run, never copied, as the running progress's plan is.
        std::shared_ptr<const DeletionPlan> plan;
        std::optional<std::string> reportURL{};
        // Why the report could not be written; none when it was.
        std::optional<LocalizedMessage> reportProblem{};
        bool operator==(const Done&) const = default;
    };

    std::variant<Preparing, Review, Running, Done> value;

    // The sheet is rebuilt whenever this changes: "preparing" whatever the count, else the case
    // ("review-", "running-", "done-") followed by the plan's id in upper case.
    std::string identity() const;

    bool operator==(const PlanFlow&) const = default;
};

}  // namespace qm
