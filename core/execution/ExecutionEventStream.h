#pragma once

#include "core/concurrency/ClosableQueue.h"
#include "core/execution/ExecutionEvent.h"

namespace qm {

// The events of one run, in order, from the run's thread to its consumer: nothing is dropped or
// merged.
using ExecutionEventStream = ClosableQueue<ExecutionEvent>;

}  // namespace qm
