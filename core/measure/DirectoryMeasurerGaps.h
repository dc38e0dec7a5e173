#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/model/InspectionGap.h"

namespace qm {

// What a walk did not look at, collected while it runs and turned into the inspection's gaps at
// the end. Every list is capped; the counts are not.
struct DirectoryMeasurer::Gaps {
    static constexpr std::size_t maxUnreadable = 5;
    static constexpr std::size_t maxExcluded = 5;

    std::int64_t denied = 0;                   // folders and entries not readable for lack of permission
    std::int64_t cloud = 0;                    // cloud-only items met
    std::int64_t otherVolume = 0;              // entries on another device, not counted
    std::vector<std::string> excluded;         // the first 5, each once, in the order met
    std::vector<LocalizedMessage> unreadable;  // at most 5, no two equal
    std::optional<std::int64_t> entryBudget;   // the limit, when the walk stopped at it
    std::optional<std::int64_t> timeBudget;    // whole seconds, when the walk stopped at it
    std::optional<std::int64_t> depth;         // the limit, when a folder was not entered for it

    // Keeps the reason unless an equal one or 5 are kept already.
    void noteUnreadable(LocalizedMessage reason);
    // Keeps the path unless it or 5 paths are kept already.
    void noteExcluded(const std::string& path);

    // In this order: access denied, entry budget, time budget, depth limit, each excluded
    // location, cloud items, other volume, then each unreadable reason.
    std::vector<InspectionGap> inspectionGaps() const;
};

}  // namespace qm
