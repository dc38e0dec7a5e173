#pragma once

#include <functional>
#include <utility>

namespace qm {

// TEST ONLY. While a hook lives, a put back on the thread that made it calls it just before each
// move by name, after what it moves was checked: the windows in which another process could
// exchange an entry. Production code never creates one.
class PutBackMoveTestHook {
public:
    enum class Step {
        move,      // moving the Trash entry to the original path
        moveBack,  // returning what arrived there, not the recorded item, to the Trash
    };
    using Action = std::function<void(Step step)>;

    explicit PutBackMoveTestHook(Action action) : action_(std::move(action)), previous_(active_) { active_ = this; }
    ~PutBackMoveTestHook() { active_ = previous_; }
    PutBackMoveTestHook(const PutBackMoveTestHook&) = delete;
    PutBackMoveTestHook& operator=(const PutBackMoveTestHook&) = delete;

    // Runs the calling thread's hook, if any.
    static void reached(Step step) {
        if (active_ != nullptr) active_->action_(step);
    }

private:
    static inline thread_local const PutBackMoveTestHook* active_ = nullptr;

    Action action_;
    const PutBackMoveTestHook* previous_;
};

}  // namespace qm
