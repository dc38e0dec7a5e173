#pragma once

namespace qm {

// Why the cleanup brake store is asked to fetch the status document.
enum class CleanupBrakeTrigger { launch, periodic, wake, activation, networkReturn };

}  // namespace qm
