#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace qm {

// What one scan found out about folders, by path, so that a source asking what another source
// of the same scan already asked takes the earlier answer instead of reading the disk again.
// One per scan; safe to use from several threads.
template <class Value>
class SharedByPath {
public:
    // The value kept for the path, if any.
    std::optional<Value> find(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        const auto found = values_.find(path);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    // Keeps the value for the path; a value kept before for it stays.
    void keep(const std::string& path, const Value& value) {
        const std::lock_guard lock(mutex_);
        values_.try_emplace(path, value);
    }

    // The value kept for the path, or else what `make()` gives, kept when there is one. Sources
    // start at once and often from the same folders: while one caller makes the path's value, the
    // others wait for it rather than read the same folder beside it. When it gives none, each
    // waiting caller makes its own in turn. `make` must not ask this object about the same path.
    template <class Make>
    std::optional<Value> findOrMake(const std::string& path, const Make& make) {
        {
            std::unique_lock lock(mutex_);
            if (making_.contains(path)) {
                ++waiting_;
                made_.wait(lock, [&] { return !making_.contains(path); });
                --waiting_;
            }
            const auto found = values_.find(path);
            if (found != values_.end()) return found->second;
            making_.insert(path);
        }
        const Making making{*this, path};
        std::optional<Value> value = make();
        if (value) keep(path, *value);
        return value;
    }

    // How many callers of findOrMake wait at this moment for another's value.
    std::size_t waitingCallers() const {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    // The path marked as being made while it lives, its waiters woken when it ends, even by a throw.
    struct Making {
        Making(SharedByPath& owner, const std::string& madePath) : shared(owner), path(madePath) {}
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;
        ~Making() {
            {
                const std::lock_guard lock(shared.mutex_);
                shared.making_.erase(path);
            }
            shared.made_.notify_all();
        }
        SharedByPath& shared;
        const std::string& path;
    };

    mutable std::mutex mutex_;
    std::condition_variable made_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> making_;
    std::size_t waiting_ = 0;
};

}  // namespace qm
