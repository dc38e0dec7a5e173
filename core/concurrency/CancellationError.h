#pragma once

#include <exception>

namespace qm {

// The one error of cancelled work: thrown by scan-control and walk checkpoints and by checks of
// a worker's stop token. Every caller treats it as the cancellation of its own task, never as a
// failure to report.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace qm
