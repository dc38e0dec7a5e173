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
    // Fetches the brake anew when its last answer is 900 seconds old or older. Blocks: call it on
    // a worker.
    virtual void refreshIfStale() = 0;
    // Called on the GUI thread after the store's rules changed. The model sets it once.
    virtual void setOnRulesChange(std::function<void()> callback) = 0;
};

}  // namespace qm
