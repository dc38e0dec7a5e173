#pragma once

#include <chrono>

namespace qm {

// A point in time, as the system records it (nanosecond precision, UTC based).
using Timestamp = std::chrono::system_clock::time_point;

}  // namespace qm
