/*
 * Runs one scan on its own thread, passing its events in batches to `deliver` until the stream
 * ends or the destructor stops it.
 */
#include "app/model/ScanTask.h"

#include <pthread.h>

#include <utility>

namespace qm {

ScanTask::ScanTask(std::shared_ptr<ScanControl> control, Start start, ScanEventBatcher::Clock clock, Deliver deliver)
    : control_(std::move(control)) {
    thread_ = std::jthread([this, start = std::move(start), clock = std::move(clock), deliver = std::move(deliver)] {
        ::pthread_setname_np(::pthread_self(), "main-scan");
        run(start, ScanEventBatcher(clock), deliver);
    });
}

ScanTask::~ScanTask() {
    {
        // Setting the flag and closing the stream under one lock leaves run no gap: it either has
        // stored the stream already or sees `stopped_` before storing it.
        std::lock_guard lock(mutex_);
        stopped_ = true;
        if (stream_) stream_->close();
    }
    control_->cancel();
    if (thread_.joinable()) thread_.join();
}

void ScanTask::run(const Start& start, ScanEventBatcher batcher, const Deliver& deliver) {
    std::shared_ptr<ScanEventStream> stream;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
    }
    // Called without the lock because it may block, and the destructor needs the lock to stop the
    // task.
    stream = start();
    {
        std::lock_guard lock(mutex_);
        // A stop during start() found no stream to close, so it is closed here.
        if (stopped_) {
            stream->close();
            return;
        }
        stream_ = stream;
    }
    while (auto event = stream->next()) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        std::vector<ScanEvent> batch = batcher.add(std::move(*event));
        if (!batch.empty()) deliver(std::move(batch));
    }
}

}  // namespace qm
