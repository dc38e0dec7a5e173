#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/protection/RemovalRefusal.h"

// The removal gate's refusals in the words of the plan and of the run. The run adds " Nothing was
// removed." where the reason does not say so itself.
namespace qm::RemovalReasons {

LocalizedMessage ofPlan(const RemovalRefusal& refusal);
LocalizedMessage ofRun(const RemovalRefusal& refusal);

}  // namespace qm::RemovalReasons
