#pragma once

#include <cstdint>
#include <variant>

#include "core/execution/ExecutionReport.h"
#include "core/execution/ItemResult.h"
#include "core/execution/PlanItem.h"
#include "core/model/Uuid.h"

namespace qm {

// What a removal run streams to its consumer, in run order: started; itemStarted and itemFinished
// for each item carried out; finished, always last. Never saved.
struct ExecutionEvent {
    struct Started {
        Uuid planID;
        std::int64_t itemCount = 0;
        bool operator==(const Started&) const = default;
    };
    struct ItemStarted {
        PlanItem item;
        bool operator==(const ItemStarted&) const = default;
    };
    struct ItemFinished {
        ItemResult result;
        bool operator==(const ItemFinished&) const = default;
    };
    // `journalFailed`: some journal line of the run could not be written.
    struct Finished {
        ExecutionReport report;
        bool journalFailed = false;
        bool operator==(const Finished&) const = default;
    };

    std::variant<Started, ItemStarted, ItemFinished, Finished> value;

    bool operator==(const ExecutionEvent&) const = default;
};

}  // namespace qm
