#pragma once

#include <chrono>
#include <memory>

#include "app/model/HelperConnecting.h"

namespace qm::HelperAvailability {

// Whether the service manager reports the helper enabled within `wait`; false when it has not
// answered by then (its bus may never answer), as for a helper that is not installed. The
// question runs on a worker; an answer that comes later is dropped.
bool enabledWithin(const std::shared_ptr<HelperConnecting>& helper, std::chrono::milliseconds wait);

}  // namespace qm::HelperAvailability
