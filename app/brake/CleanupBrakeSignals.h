#pragma once

#include <functional>
#include <memory>

#include "app/brake/CleanupBrakeTrigger.h"

namespace qm {

// The system signals that ask the cleanup brake store for a refresh: waking from sleep and the
// network coming back. (The app's activation is reported by the app itself.) They call the
// handler from threads of their own until they are destroyed; destruction stops and joins them.
class CleanupBrakeSignals {
public:
    using Handler = std::function<void(CleanupBrakeTrigger)>;
    using Factory = std::function<std::unique_ptr<CleanupBrakeSignals>(Handler)>;

    virtual ~CleanupBrakeSignals() = default;
};

}  // namespace qm
