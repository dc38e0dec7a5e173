#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/settings/AppSettings.h"

namespace qm {

class SettingsStore;

// Settings changes reach the file in the order they were made, though each save runs on
// whichever worker comes first: a save writes every change queued so far, under one lock, so a
// later change (a path removed) never lands before an earlier one (the same path added).
class SettingsSaveQueue {
public:
    using Change = std::function<void(AppSettings&)>;

    explicit SettingsSaveQueue(std::shared_ptr<SettingsStore> store);

    // Called in the order the changes were made (the GUI thread).
    void queue(Change change);
    // On a worker: writes the changes queued so far in one update, oldest first; nothing when an
    // earlier save took them. Throws what the store throws; those changes are then not kept.
    void writeQueued();

private:
    std::shared_ptr<SettingsStore> store_;
    // Held across the write, so that writes happen in the order their changes were queued.
    std::mutex writing_;
    std::mutex queueLock_;
    std::vector<Change> queued_;
};

}  // namespace qm
