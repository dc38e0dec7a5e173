#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

// The built-in profile compiled for the users and home folders the helper met lately, so that a
// request does not compile it again: the profile depends on the home folder alone, and the home
// is looked up for every request, so a moved home is simply another entry. Holds at most
// `capacity` engines and drops the least recently used. Thread-safe; compiling runs outside the
// lock.
class ProtectionEngineCache {
public:
    explicit ProtectionEngineCache(std::size_t capacity = 8) : capacity_(std::max<std::size_t>(capacity, 1)) {}

    // The engine of the built-in profile for `home`, with no Always keep list. Requests that race
    // for the same user and home may each compile it, but all get the one engine kept.
    ProtectionEngine engine(std::uint32_t uid, const std::string& home) {
        {
            const std::lock_guard guard(lock_);
            if (auto kept = keptEngine(uid, home)) return *kept;
        }
        ProtectionEngine compiled(MusicProductionProfile::profile(home), {}, home);
        const std::lock_guard guard(lock_);
        if (auto kept = keptEngine(uid, home)) return *kept;
        entries_.push_front(Entry{uid, home, compiled});
        if (entries_.size() > capacity_) entries_.pop_back();
        return compiled;
    }

private:
    struct Entry {
        std::uint32_t uid;
        std::string home;
        ProtectionEngine engine;
    };

    // The engine kept for the user and home, made the most recently used; the lock is held.
    std::optional<ProtectionEngine> keptEngine(std::uint32_t uid, const std::string& home) {
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& entry) { return entry.uid == uid && entry.home == home; });
        if (found == entries_.end()) return std::nullopt;
        entries_.splice(entries_.begin(), entries_, found);
        return found->engine;
    }

    const std::size_t capacity_;
    std::mutex lock_;
    // The most recently used first.
    std::list<Entry> entries_;
};

}  // namespace qm
