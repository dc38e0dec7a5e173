#pragma once

#include <map>
#include <mutex>
#include <optional>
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

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace qm
