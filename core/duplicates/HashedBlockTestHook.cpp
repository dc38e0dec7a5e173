#include "core/duplicates/HashedBlockTestHook.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace qm {
namespace {

struct Hook {
    std::mutex mutex;
    std::shared_ptr<const HashedBlockTestHook::Observer> observer;
    // Lets every block skip the lock while no test has set a hook.
    std::atomic<bool> set{false};
};

Hook& hook() {
    static Hook instance;
    return instance;
}

}  // namespace

HashedBlockTestHook::HashedBlockTestHook(Observer observer) {
    auto& current = hook();
    const std::lock_guard lock(current.mutex);
    current.observer = std::make_shared<const Observer>(std::move(observer));
    current.set = true;
}

HashedBlockTestHook::~HashedBlockTestHook() {
    auto& current = hook();
    const std::lock_guard lock(current.mutex);
    current.observer.reset();
    current.set = false;
}

void HashedBlockTestHook::blockHashed(const std::string& path, std::uint64_t bytesRead) {
    auto& current = hook();
    if (!current.set) return;
    std::shared_ptr<const Observer> observer;
    {
        const std::lock_guard lock(current.mutex);
        observer = current.observer;
    }
    // Called outside the lock: the observer may block, and hashing threads call it at once.
    if (observer) (*observer)(path, bytesRead);
}

}  // namespace qm
