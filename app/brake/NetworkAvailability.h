#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace qm {

// The last network state the monitor reported, and whether a new report is the network's return:
// usable after unusable. The first report only sets the state. Thread-safe.
class NetworkAvailability {
public:
    bool update(bool satisfied) {
        const std::lock_guard lock(mutex_);
        const auto prior = std::exchange(prior_, satisfied);
        return prior == false && satisfied;
    }

private:
    std::mutex mutex_;
    std::optional<bool> prior_;
};

}  // namespace qm
