#pragma once

#include <mutex>

namespace qm {

// A cancel request that code which does not wait can read: a lock and the flag behind it.
struct CancelFlag {
    mutable std::mutex lock;
    bool raised = false;

    // Takes the lock, reads the flag and releases the lock.
    bool isRaised() const {
        const std::lock_guard guard(lock);
        return raised;
    }
    void raise() {
        const std::lock_guard guard(lock);
        raised = true;
    }
};

}  // namespace qm
