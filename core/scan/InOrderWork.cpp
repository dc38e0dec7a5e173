/*
 * Runs pieces on worker threads and sends their events in the order of adding. Each piece has one
 * slot in two queues: workers take it from unstarted_, the adding thread from unsent_. A worker
 * sets done under the mutex after filling the slot, so send can read the events without holding
 * the lock.
 */
#include "core/scan/InOrderWork.h"

#include <utility>

namespace qm {

InOrderWork::InOrderWork(std::size_t threads, const ScanControl& control, CandidateProvider::Emit emit)
    : control_(control), emit_(std::move(emit)), unsentAtMost_(2 * threads) {
    threads_.reserve(threads);
    for (std::size_t index = 0; index < threads; ++index) {
        threads_.emplace_back([this](const std::stop_token& stop) { serve(stop); });
    }
}

InOrderWork::~InOrderWork() {
    // Every thread is asked to stop before the first is joined, so they wind down side by side.
    for (auto& thread : threads_) thread.request_stop();
    threads_.clear();
}

void InOrderWork::add(Piece piece) {
    {
        const std::lock_guard lock(mutex_);
        auto slot = std::make_shared<Slot>(Slot{std::move(piece), {}, nullptr, false});
        unsent_.push_back(slot);
        unstarted_.push_back(std::move(slot));
    }
    added_.notify_one();
    send(unsentAtMost_);
}

void InOrderWork::finish() { send(0); }

void InOrderWork::send(std::size_t unsentAtMost) {
    for (;;) {
        std::shared_ptr<Slot> head;
        {
            std::unique_lock lock(mutex_);
            if (unsent_.empty()) return;
            if (!unsent_.front()->done) {
                // With 4 threads the limit is 8, so add waits at the ninth unsent piece if the
                // first is unfinished. finish passes 0 and waits for all.
                if (unsent_.size() <= unsentAtMost) return;
                finished_.wait(lock, [this] { return unsent_.front()->done; });
            }
            head = std::move(unsent_.front());
            unsent_.pop_front();
        }
        // As the source's own thread would, each event only after a checkpoint.
        for (ScanEvent& event : head->events) {
            control_.checkpoint();
            emit_(std::move(event));
        }
        if (head->failure) std::rethrow_exception(head->failure);
    }
}

void InOrderWork::serve(const std::stop_token& stop) {
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock lock(mutex_);
            added_.wait(lock, stop, [this] { return !unstarted_.empty(); });
            if (stop.stop_requested()) return;
            slot = std::move(unstarted_.front());
            unstarted_.pop_front();
        }
        try {
            slot->piece([&slot](ScanEvent event) { slot->events.push_back(std::move(event)); });
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept for
            // send to throw.
            slot->failure = std::current_exception();
        }
        slot->piece = nullptr;  // what it holds goes now, not when its events are sent
        {
            const std::lock_guard lock(mutex_);
            slot->done = true;
        }
        finished_.notify_one();
    }
}

}  // namespace qm
