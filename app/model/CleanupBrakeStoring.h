#pragma once

#include <functional>
#include <optional>

#include "core/model/CleanupBrake.h"

namespace qm {

// What the model uses of the cleanup brake's store: the brake in force and word of a change.
class CleanupBrakeStoring {
public:
    virtual ~CleanupBrakeStoring() = default;
    // The brake of the last accepted answer, or none; an immutable snapshot readable from any
    // thread without waiting (scan contexts and live policies read it on workers).
    virtual std::optional<CleanupBrake> brake() const = 0;
    // Installs the store's signals and makes its launch attempt, once; a store that never fetches
    // stays unstarted. May wait on the system: call it on a worker.
    virtual void start() = 0;
    // Called on the GUI thread after the store's rules changed. The model sets it once.
    virtual void setOnRulesChange(std::function<void()> callback) = 0;
    // Returns at once when the brake's last answer is recent; otherwise fetches a new one and
    // returns when that ended (about 3 s at most). Blocks: call it on a worker. A store that never
    // fetches returns at once.
    virtual void refreshIfStale() = 0;
    // The app became the active application: a refresh unless the last attempt began under
    // 900 s ago. May start a fetch: call it on a worker.
    virtual void appActivated() = 0;
};

}  // namespace qm
