#include "core/scan/PiecesInOrder.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qm::PiecesInOrder {
namespace {

// What one piece sent, and what stopped it.
struct Sent {
    std::vector<ScanEvent> events;
    std::exception_ptr failure;
    bool done = false;
};

// The pieces of one run, shared by the calling thread and the helpers.
class Pieces {
public:
    Pieces(std::size_t count, const Piece& piece) : piece_(piece), sent_(count) {}

    // On a helper: runs the next pieces until none is left or the run stops.
    void help() {
        std::unique_lock lock(mutex_);
        while (!stopping_ && next_ < sent_.size()) {
            if (mayRunNext()) {
                runNext(lock);
            } else {
                changed_.wait(lock);
            }
        }
    }

    // On the calling thread: sends each piece's events in order; runs the next piece itself while
    // the first not sent is still running elsewhere.
    void send(const CandidateProvider::Emit& emit, const std::function<void()>& checkpoint) {
        std::unique_lock lock(mutex_);
        while (first_ < sent_.size()) {
            if (sent_[first_].done) {
                Sent piece = std::move(sent_[first_++]);
                lock.unlock();
                changed_.notify_all();  // a piece more may run ahead
                checkpoint();
                for (ScanEvent& event : piece.events) emit(std::move(event));
                if (piece.failure) std::rethrow_exception(piece.failure);
                lock.lock();
            } else if (mayRunNext()) {
                runNext(lock);
            } else {
                changed_.wait(lock);
            }
        }
    }

    // No piece begins any more.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

private:
    // Whether a piece is left to begin within mostAhead of the first not sent. Under the lock.
    bool mayRunNext() const { return next_ < sent_.size() && next_ < first_ + mostAhead; }

    // Runs the next piece with the lock let go, keeping its events. Called with the lock held.
    void runNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t index = next_++;
        lock.unlock();
        Sent piece;
        try {
            piece_(index, [&piece](ScanEvent event) { piece.events.push_back(std::move(event)); });
        } catch (...) {
            piece.failure = std::current_exception();
        }
        piece.done = true;
        lock.lock();
        sent_[index] = std::move(piece);
        changed_.notify_all();
    }

    const Piece& piece_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a piece ended, was sent, or the run stops
    std::vector<Sent> sent_;
    std::size_t next_ = 0;   // the next piece to begin
    std::size_t first_ = 0;  // the first piece not sent
    bool stopping_ = false;
};

// Stops the run when it goes, before the helpers declared ahead of it are joined.
class StopOnExit {
public:
    explicit StopOnExit(Pieces& pieces) : pieces_(pieces) {}
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
    ~StopOnExit() { pieces_.stop(); }

private:
    Pieces& pieces_;
};

}  // namespace

void run(std::size_t count, std::size_t threads, const Piece& piece, const CandidateProvider::Emit& emit,
         const std::function<void()>& checkpoint) {
    if (threads < 2 || count < 2) {
        for (std::size_t index = 0; index < count; ++index) {
            checkpoint();
            piece(index, emit);
        }
        return;
    }
    Pieces pieces(count, piece);
    std::vector<std::jthread> helpers;
    const StopOnExit stopping{pieces};
    for (std::size_t helper = 1; helper < std::min(threads, count); ++helper) {
        try {
            helpers.emplace_back([&pieces] { pieces.help(); });
        } catch (const std::system_error&) {
            break;  // the pieces are run by the threads there are
        }
    }
    pieces.send(emit, checkpoint);
}

}  // namespace qm::PiecesInOrder
