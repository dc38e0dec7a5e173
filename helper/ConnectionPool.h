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
//
// With an intake, a free thread takes the next connection from the listening socket itself and
// serves it, so that a call is not handed from one thread to another. Only while no thread may
// take them (every thread serves and no more may start) does the listener accept and offer them,
// and it hands them back once a thread is free and the line is empty; never do both accept at
// once, so connections are taken in the order they came, as by one listener.
class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;
    // Frees the place of the connection being served, so that the user may connect again while
    // its reply goes out; later calls do nothing.
    using FreePlace = std::function<void()>;
    using Serve = std::function<void(FileDescriptor connection, const FreePlace& freePlace)>;

    // A connection taken from the listening socket and the uid of its peer's process.
    struct Accepted {
        FileDescriptor connection;
        uid_t uid = 0;
    };
    // How the free threads take connections themselves.
    struct Intake {
        // The listening socket, non-blocking.
        int listening = -1;
        // Accepts one connection from `listening`: none when nothing was waiting or the connection
        // was closed at once. Throws std::system_error when the socket itself fails; the thread
        // then leaves taking to the listener.
        std::function<std::optional<Accepted>(int listening)> accept;
        // Told, with the pool's lock held, when the listener is to ask listenerAccepts() again:
        // the threads left the connections to it, or a thread is free to take them back.
        std::function<void()> tellListener;
    };

    // `serve` runs on the pool's threads and must not throw. With an intake one thread starts at
    // once to take connections; without one, or when the descriptors it needs cannot be had, the
    // threads serve only what is offered.
    ConnectionPool(const HelperLimits& limits, Serve serve);
    ConnectionPool(const HelperLimits& limits, Serve serve, Intake intake);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    // Closes the waiting connections and waits for the threads, which finish what they serve.
    ~ConnectionPool();

    // Takes a connection the listener accepted from a process of `uid` (while listenerAccepts()),
    // or closes it (see above): when it waits unserved past the time returned, closeOverdue
    // closes it; none when it was closed.
    std::optional<Clock::time_point> offer(FileDescriptor connection, uid_t uid);
    // Closes the waiting connections whose time is up; how long until the next one's is, none
    // when none waits.
    std::optional<Clock::duration> closeOverdue();
    // Nothing served and nothing waiting.
    bool isIdle() const;
    // Whether the listener is to accept the connections until it asks again (always without an
    // intake); asked between its waits, it hands them back to a free thread when it may.
    bool listenerAccepts();

private:
    struct Waiting {
        FileDescriptor connection;
        uid_t uid = 0;
        Clock::time_point until;
    };

    void work();
    // Waits on the listening socket (and the pool's stop) through `events`, then serves what it
    // accepted. The lock is held on entry and on return. False when the socket failed.
    bool takeAndServe(int events, std::unique_lock<std::mutex>& guard);
    // Serves a connection that holds a place of `uid`, counted as served, and sees first that the
    // next connection finds a thread taking it or the listener. The lock is held on entry and on
    // return, not during the serve.
    void serveHeld(FileDescriptor connection, uid_t uid, std::unique_lock<std::mutex>& guard);
    // A thread's own watch of the listening socket and the pool's stop; closed when not to be had.
    FileDescriptor watchIntake() const;
    void startThread();
    // The listener accepts from now on, unless a thread still takes connections. The lock is held.
    void leaveToListener();
    // Takes one of the places of `uid`; false when the user holds all its share. The lock is held.
    bool holdPlace(uid_t uid);
    // One place of `uid` is free again. The lock is held.
    void release(uid_t uid);

    const HelperLimits limits_;
    const Serve serve_;
    const Intake intake_;
    // Readable once the pool stops, for the taking threads; open only with an intake.
    const FileDescriptor wake_;
    mutable std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Waiting> waiting_;
    std::map<uid_t, std::size_t> places_;
    std::size_t serving_ = 0;
    std::size_t freeThreads_ = 0;
    // Free threads that could take connections, and the threads taking them now.
    std::size_t freeTakers_ = 0;
    std::size_t taking_ = 0;
    bool listenerAccepts_;
    bool stopping_ = false;
    // Last, so the threads stop before anything they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace qm
