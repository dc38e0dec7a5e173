#include "helper/ConnectionPool.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace qm {

namespace {

FileDescriptor wakeUpFor(const ConnectionPool::Intake& intake) {
    if (intake.listening < 0 || !intake.accept) return {};
    return FileDescriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
}

bool watches(int events, int fd, std::uint32_t what) {
    epoll_event event{};
    event.events = what;
    event.data.fd = fd;
    return ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

ConnectionPool::ConnectionPool(const HelperLimits& limits, Serve serve)
    : ConnectionPool(limits, std::move(serve), Intake{}) {}

ConnectionPool::ConnectionPool(const HelperLimits& limits, Serve serve, Intake intake)
    : limits_(limits),
      serve_(std::move(serve)),
      intake_(std::move(intake)),
      wake_(wakeUpFor(intake_)),
      listenerAccepts_(!wake_.isOpen() || limits_.maxConnections == 0) {
    // One thread takes the first connection, so that not even it is handed over.
    if (!listenerAccepts_) {
        const std::lock_guard guard(lock_);
        startThread();
    }
}

ConnectionPool::~ConnectionPool() {
    {
        const std::lock_guard guard(lock_);
        waiting_.clear();
        stopping_ = true;
        if (wake_.isOpen()) {
            // Never read: it stays readable for every taking thread.
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
        }
    }
    ready_.notify_all();
}

std::optional<ConnectionPool::Clock::time_point> ConnectionPool::offer(FileDescriptor connection, uid_t uid) {
    Clock::time_point until;
    {
        const std::lock_guard guard(lock_);
        if (waiting_.size() >= limits_.maxWaiting || !holdPlace(uid)) return std::nullopt;  // closed unanswered
        const auto wait =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.waitSeconds));
        until = Clock::now() + wait;
        waiting_.push_back({std::move(connection), uid, until});
        if (waiting_.size() > freeThreads_ && threads_.size() < limits_.maxConnections) startThread();
    }
    // Outside the lock, so that the thread woken does not wait for it at once.
    ready_.notify_one();
    return until;
}

std::optional<ConnectionPool::Clock::duration> ConnectionPool::closeOverdue() {
    const std::lock_guard guard(lock_);
    const auto now = Clock::now();
    // All wait equally long, so the line is in the order of their deadlines.
    while (!waiting_.empty() && waiting_.front().until <= now) {
        release(waiting_.front().uid);
        waiting_.pop_front();
    }
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front().until - now;
}

bool ConnectionPool::isIdle() const {
    const std::lock_guard guard(lock_);
    return waiting_.empty() && serving_ == 0;
}

bool ConnectionPool::listenerAccepts() {
    const std::lock_guard guard(lock_);
    if (listenerAccepts_ && wake_.isOpen() && waiting_.empty() && freeTakers_ > 0) {
        listenerAccepts_ = false;
        ready_.notify_all();
    }
    return listenerAccepts_;
}

bool ConnectionPool::holdPlace(uid_t uid) {
    auto& places = places_[uid];
    if (places >= limits_.maxConnectionsPerUser) {
        if (places == 0) places_.erase(uid);
        return false;
    }
    ++places;
    return true;
}

void ConnectionPool::release(uid_t uid) {
    if (--places_[uid] == 0) places_.erase(uid);
}

void ConnectionPool::startThread() {
    threads_.emplace_back([this] { work(); });
}

void ConnectionPool::leaveToListener() {
    if (listenerAccepts_ || taking_ > 0) return;
    listenerAccepts_ = true;
    if (intake_.tellListener) intake_.tellListener();
}

FileDescriptor ConnectionPool::watchIntake() const {
    if (!wake_.isOpen()) return {};
    FileDescriptor events(::epoll_create1(EPOLL_CLOEXEC));
    // Exclusive: a connection wakes one of the taking threads, not all of them.
    if (!events.isOpen() || !watches(events.get(), intake_.listening, EPOLLIN | EPOLLEXCLUSIVE) ||
        !watches(events.get(), wake_.get(), EPOLLIN)) {
        return {};
    }
    return events;
}

void ConnectionPool::work() {
    FileDescriptor events = watchIntake();
    std::unique_lock guard(lock_);
    // A thread started to take connections that cannot leaves them to the listener.
    if (wake_.isOpen() && !events.isOpen()) leaveToListener();
    while (!stopping_) {
        if (!waiting_.empty()) {
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next.until < Clock::now()) {
                release(next.uid);
                continue;
            }
            serveHeld(std::move(next.connection), next.uid, guard);
        } else if (events.isOpen() && !listenerAccepts_) {
            if (!takeAndServe(events.get(), guard)) {
                events = {};
                leaveToListener();
            }
        } else {
            const bool mayTake = events.isOpen();
            ++freeThreads_;
            if (mayTake) {
                ++freeTakers_;
                // Free to take the connections back from the listener, which hands them over
                // only between its waits, so that one of the two accepts at a time.
                if (listenerAccepts_ && intake_.tellListener) intake_.tellListener();
            }
            // A plain condition variable: one that also watched a stop token took a second lock at
            // every wake-up, which the listener's next offer then had to wait for.
            ready_.wait(guard, [&] { return stopping_ || !waiting_.empty() || (mayTake && !listenerAccepts_); });
            --freeThreads_;
            if (mayTake) --freeTakers_;
        }
    }
}

bool ConnectionPool::takeAndServe(int events, std::unique_lock<std::mutex>& guard) {
    ++taking_;
    guard.unlock();
    epoll_event event{};
    const int ready = ::epoll_wait(events, &event, 1, -1);
    bool failed = ready < 0 && errno != EINTR;
    std::optional<Accepted> accepted;
    if (ready > 0 && event.data.fd == intake_.listening) {
        try {
            accepted = intake_.accept(intake_.listening);
        } catch (const std::system_error&) {
            failed = true;
        }
    }
    guard.lock();
    --taking_;
    // Nothing came (woken to stop, or another thread took it), or beyond the user's share the
    // connection is closed at once, as the listener closes it.
    if (failed || !accepted || !holdPlace(accepted->uid)) return !failed;
    // Served even when the pool is stopping: it was accepted, and the pool waits for its serve.
    serveHeld(std::move(accepted->connection), accepted->uid, guard);
    return true;
}

void ConnectionPool::serveHeld(FileDescriptor connection, uid_t uid, std::unique_lock<std::mutex>& guard) {
    if (!listenerAccepts_ && taking_ == 0 && !stopping_) {
        // The next connection finds a thread taking it, or the listener.
        if (threads_.size() < limits_.maxConnections) {
            startThread();
        } else {
            leaveToListener();
        }
    }
    ++serving_;
    guard.unlock();
    bool placeHeld = true;
    const FreePlace freePlace = [&] {
        const std::lock_guard freeing(lock_);
        if (std::exchange(placeHeld, false)) release(uid);
    };
    serve_(std::move(connection), freePlace);
    guard.lock();
    --serving_;
    if (placeHeld) release(uid);
}

}  // namespace qm
