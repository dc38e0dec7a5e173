#pragma once

#include <cstdint>
#include <utility>

#include "app/model/WorkerFlow.h"

namespace qm {

// A look at the disk that is taken again and again off the GUI thread, of which only the one
// started last counts: its answer is handed on, and an older one is dropped, also when it
// arrives after the newer answer. It is a member of the object that guards its checks, so an
// answer never reaches it after it is gone.
class LatestCheck {
public:
    // Runs `work` on a worker (see WorkerFlow::run); `answer` gets its outcome on the GUI thread
    // while `guard` lives and no newer check was started meanwhile.
    template <typename Work, typename Answer>
    void start(QObject* guard, Work&& work, Answer&& answer) {
        const std::uint64_t check = ++started_;
        WorkerFlow::run(guard, std::forward<Work>(work),
                        [this, check, answer = std::forward<Answer>(answer)](auto outcome) mutable {
                            if (check != started_) return;
                            answered_ = check;
                            answer(std::move(outcome));
                        });
    }

    // Whether the latest check is still waiting for its answer.
    bool running() const { return answered_ != started_; }

private:
    std::uint64_t started_ = 0;
    std::uint64_t answered_ = 0;
};

}  // namespace qm
