#pragma once

#include <chrono>

#include "core/concurrency/ClosableQueue.h"
#include "core/model/ScanEvent.h"

namespace qm {

// The events of one scan, in the order they were sent, from the scan's threads to one consumer.
// Shared (std::make_shared) by the scan and the consumer.
using ScanEventStream = ClosableQueue<ScanEvent>;

// How long the consumer of a scan's stream gathers the events that follow one it waited for: a
// scan sends thousands a second, and waking the consumer for each costs the scan's own threads.
// The end of the scan closes the stream, which ends the gathering at once.
inline constexpr std::chrono::milliseconds scanEventGatherWindow{20};

}  // namespace qm
