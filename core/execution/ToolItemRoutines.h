#pragma once

#include <string>

#include "core/execution/ExecutionOptions.h"
#include "core/execution/ItemOutcome.h"
#include "core/execution/PlanItem.h"

namespace qm {

// The removal routines of the items that command-line tools remove: Docker objects and simulator
// devices and runtimes. Each checks the item's method against its kind itself and answers with
// the item's outcome; none throws.
class ToolItemRoutines {
public:
    virtual ~ToolItemRoutines() = default;
    virtual ItemOutcome removeDockerObject(const PlanItem& item, const ExecutionOptions& options) = 0;
    virtual ItemOutcome deleteSimulatorDevice(const PlanItem& item, const std::string& udid,
                                              const ExecutionOptions& options) = 0;
    virtual ItemOutcome deleteSimulatorRuntime(const PlanItem& item, const std::string& identifier,
                                               const ExecutionOptions& options) = 0;
};

}  // namespace qm
