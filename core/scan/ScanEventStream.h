#pragma once

#include "core/concurrency/ClosableQueue.h"
#include "core/model/ScanEvent.h"

namespace qm {

// The events of one scan, in the order they were sent, from the scan's threads to one consumer.
// Shared (std::make_shared) by the scan and the consumer.
using ScanEventStream = ClosableQueue<ScanEvent>;

}  // namespace qm
