#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include "core/model/ScanEvent.h"

namespace qm {

// The events of one scan, in the order they were sent, from the scan's threads to one consumer.
// Unbounded: senders never wait for the consumer. After close() nothing more is accepted and the
// consumer drains what is left. Shared (std::make_shared) by the scan and the consumer; every
// operation is thread-safe.
class ScanEventStream {
public:
    ScanEventStream() = default;
    ScanEventStream(const ScanEventStream&) = delete;
    ScanEventStream& operator=(const ScanEventStream&) = delete;

    // Appends the event; discarded once the stream is closed.
    void send(ScanEvent event);
    // Ends the stream; idempotent.
    void close();
    // The next event, blocking until one arrives; none once the stream is closed and drained.
    std::optional<ScanEvent> next();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ScanEvent> events_;
    bool closed_ = false;
};

}  // namespace qm
