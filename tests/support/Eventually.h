#pragma once

#include <chrono>
#include <thread>

namespace qm::testing {

// Whether `condition` holds within `limit`, asked every few milliseconds: for what another thread
// or process does in its own time, which a loaded machine may take long to get to.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace qm::testing
