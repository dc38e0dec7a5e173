#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/model/ScanEventBatcher.h"
#include "core/concurrency/ScanControl.h"
#include "core/scan/ScanEventStream.h"

namespace qm {

// One main scan's consumer, on a thread of its own: starts the scan, drains its event stream
// and hands the events on in order, candidates in batches (ScanEventBatcher). It touches no
// model: `deliver` runs on the task's thread and must only post the events to the GUI thread.
//
// Destroying the task stops it: the scan's control is cancelled, the stream closed (events not
// yet handed on are dropped) and the thread joined. The scan's own threads may still be
// winding down; the coordinator's waitUntilFinished waits for them.
class ScanTask {
public:
    // Runs first on the task's thread (it may block, e.g. on the helper) and returns the stream
    // of the scan it started; throws nothing.
    using Start = std::function<std::shared_ptr<ScanEventStream>()>;
    using Deliver = std::function<void(std::vector<ScanEvent>)>;

    ScanTask(std::shared_ptr<ScanControl> control, Start start, ScanEventBatcher::Clock clock, Deliver deliver);
    ~ScanTask();
    ScanTask(const ScanTask&) = delete;
    ScanTask& operator=(const ScanTask&) = delete;

private:
    void run(const Start& start, ScanEventBatcher batcher, const Deliver& deliver);

    const std::shared_ptr<ScanControl> control_;
    std::mutex mutex_;
    bool stopped_ = false;                     // guarded by mutex_
    std::shared_ptr<ScanEventStream> stream_;  // guarded by mutex_; none until the scan started
    std::jthread thread_;                      // last: joined before the fields above go
};

}  // namespace qm
