#pragma once

#include <mutex>

namespace qm {

// A flag that workers reading put-back states check before each read; open when made.
class ReadGate {
public:
    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }
    void setOpen(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
    }

private:
    mutable std::mutex mutex_;
    bool open_ = true;
};

}  // namespace qm
