#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

// A scripted fetch for the store's tests: each call takes the next answer (a body, or a failure
// when none), optionally held until the test releases it or the store stops the call.
namespace qm::brakefetch {

class FakeFetch {
public:
    struct Answer {
        std::optional<std::string> body;
        bool held = false;
    };

    void script(Answer answer) {
        const std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    int stopsSeen() const {
        const std::lock_guard lock(mutex_);
        return stopsSeen_;
    }
    // Waits until `count` calls have begun.
    bool waitForCalls(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_ >= count; });
    }

    std::string operator()(const std::stop_token& stop) {
        Answer answer;
        {
            const std::lock_guard lock(mutex_);
            ++calls_;
            changed_.notify_all();
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
        }
        if (answer.held) {
            // Made before the lock is taken: a stop already requested runs the callback at once.
            std::stop_callback wake(stop, [this] {
                const std::lock_guard lock(mutex_);
                changed_.notify_all();
            });
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return released_ || stop.stop_requested(); });
            released_ = false;
            if (stop.stop_requested()) {
                ++stopsSeen_;
                throw std::runtime_error("stopped");
            }
        }
        if (!answer.body) throw std::runtime_error("no answer");
        return *answer.body;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Answer> answers_;
    bool released_ = false;
    int calls_ = 0;
    int stopsSeen_ = 0;
};

}  // namespace qm::brakefetch
