/*
 * Collects settings changes and applies them to the store together, oldest first.
 */
#include "app/model/SettingsSaveQueue.h"

#include <utility>

#include "core/settings/SettingsStore.h"

namespace qm {

SettingsSaveQueue::SettingsSaveQueue(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {}

void SettingsSaveQueue::queue(Change change) {
    const std::lock_guard guard(queueLock_);
    queued_.push_back(std::move(change));
}

void SettingsSaveQueue::writeQueued() {
    // Taken before the queue is emptied, so a second save can't write later changes ahead of this
    // batch.
    const std::lock_guard writing(writing_);
    std::vector<Change> changes;
    {
        // Held only for the swap, so queue() never waits for a write.
        const std::lock_guard guard(queueLock_);
        changes.swap(queued_);
    }
    if (changes.empty()) return;
    store_->update([&changes](AppSettings& settings) {
        for (const Change& change : changes) change(settings);
    });
}

}  // namespace qm
