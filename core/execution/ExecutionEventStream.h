#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "core/execution/ExecutionEvent.h"

namespace qm {

// The events of one run, in order: an unbounded queue the run's thread fills and its consumer
// drains. Nothing is dropped or merged; the stream ends once it is closed and emptied.
class ExecutionEventStream {
public:
    // Adds an event; never blocks. Events pushed after close are ignored.
    void push(ExecutionEvent event);
    // Ends the stream after the events already in it.
    void close();
    // The next event, blocking until there is one; none once the stream has ended.
    std::optional<ExecutionEvent> next();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ExecutionEvent> events_;
    bool closed_ = false;
};

}  // namespace qm
