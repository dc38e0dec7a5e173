#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/execution/AppQuitRequesting.h"

namespace qm {

// Asks a program of the user to quit with SIGTERM, the signal a program may catch to save and end
// (never SIGKILL), and waits a bounded time for it to end. The process is held by a pidfd from the
// first look on, so a pid reused meanwhile is never signalled: the process behind the pidfd must
// still have the recorded user, start time and name. Never signals pid 1 or below, nor the app.
class AppQuitRequester final : public AppQuitRequesting {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    static constexpr int polls = 40;
    static constexpr std::chrono::milliseconds pollInterval{250};

    explicit AppQuitRequester(Sleep sleep);

    // True when the recorded process has ended: it was gone at the first look, or it ended within
    // 40 polls 250 ms apart after SIGTERM. False when it does not match the record, cannot be
    // signalled or is still running after the last poll.
    bool requestQuit(const std::string& displayName, const RunningProcess& process) override;

private:
    Sleep sleep_;
};

}  // namespace qm
