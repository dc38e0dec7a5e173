#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/concurrency/ScanControl.h"
#include "core/model/ScanEvent.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// Runs a source's pieces of work on threads of its own while the source goes on looking, and
// sends each piece's events on in the order the pieces were added, exactly as if the source had
// run them one after another itself. Events go out only on the thread that adds the pieces,
// each after a checkpoint of the scan's control, so a paused scan sends nothing and a cancelled
// one nothing more. Not for sharing between threads.
class InOrderWork {
public:
    // One piece: sends its events through the emit it is given.
    using Piece = std::function<void(const CandidateProvider::Emit&)>;

    // Starts `threads` threads (at least one is meant) that run the pieces.
    InOrderWork(std::size_t threads, const ScanControl& control, CandidateProvider::Emit emit);
    InOrderWork(const InOrderWork&) = delete;
    InOrderWork& operator=(const InOrderWork&) = delete;
    // Pieces not yet begun are dropped; those running end before the threads are joined.
    ~InOrderWork();

    // Adds the piece, then sends on the events of the earliest pieces that are done; waits while
    // more than two pieces a thread are unsent. Throws what a piece threw, after that piece's
    // events from before the throw, and CancellationError from the checkpoint; the pieces after
    // it send nothing.
    void add(Piece piece);
    // Waits for every piece added and sends their events, in order. Throws as add().
    void finish();

private:
    struct Slot {
        Piece piece;
        std::vector<ScanEvent> events;
        std::exception_ptr failure;
        bool done = false;
    };

    // Sends the done pieces at the head of the line, waiting for the head while more than
    // `unsentAtMost` pieces are unsent.
    void send(std::size_t unsentAtMost);
    void serve(const std::stop_token& stop);

    const ScanControl& control_;
    const CandidateProvider::Emit emit_;
    const std::size_t unsentAtMost_;
    std::mutex mutex_;
    std::condition_variable_any added_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Slot>> unsent_;
    std::deque<std::shared_ptr<Slot>> unstarted_;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace qm
