#pragma once

#include <atomic>
#include <cstdint>

namespace qm {

// Adds references to a shared block unless its last holder has already let it go (the count is
// zero), for tables that find blocks whose last release may be under way.
inline bool retainIfHeld(std::atomic<std::uint32_t>& references, std::uint32_t count = 1) {
    std::uint32_t held = references.load(std::memory_order_relaxed);
    while (held != 0) {
        if (references.compare_exchange_weak(held, held + count, std::memory_order_relaxed)) return true;
    }
    return false;
}

}  // namespace qm
