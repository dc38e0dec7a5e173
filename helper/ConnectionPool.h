#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "helper/HelperLimits.h"

namespace qm {

// The threads that serve the helper's connections and the short line of connections waiting for
// one. A thread is started when a connection finds none free, up to `maxConnections`, and kept
// for the next connections. A user holds at most `maxConnectionsPerUser` places, served and
// waiting together; a connection beyond that, or beyond a full line, is closed at once, and one
// that waited `waitSeconds` without a thread is closed unanswered. A served connection holds its
// place until its serve frees it, at the latest until the serve ends. Thread-safe.
class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;
    // Frees the place of the connection being served, so that the user may connect again while
    // its reply goes out; later calls do nothing.
    using FreePlace = std::function<void()>;
    using Serve = std::function<void(FileDescriptor connection, const FreePlace& freePlace)>;

    // `serve` runs on the pool's threads and must not throw.
    ConnectionPool(const HelperLimits& limits, Serve serve);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    // Closes the waiting connections and waits for the threads, which finish what they serve.
    ~ConnectionPool();

    // Takes a connection accepted from a process of `uid`, or closes it (see above): when it
    // waits unserved past the time returned, closeOverdue closes it; none when it was closed.
    std::optional<Clock::time_point> offer(FileDescriptor connection, uid_t uid);
    // Closes the waiting connections whose time is up; how long until the next one's is, none
    // when none waits.
    std::optional<Clock::duration> closeOverdue();
    // Nothing served and nothing waiting.
    bool isIdle() const;

private:
    struct Waiting {
        FileDescriptor connection;
        uid_t uid = 0;
        Clock::time_point until;
    };

    void work();
    // One place of `uid` is free again. The lock is held.
    void release(uid_t uid);

    const HelperLimits limits_;
    const Serve serve_;
    mutable std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Waiting> waiting_;
    std::map<uid_t, std::size_t> places_;
    std::size_t serving_ = 0;
    std::size_t freeThreads_ = 0;
    bool stopping_ = false;
    // Last, so the threads stop before anything they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace qm
