#pragma once

#include <string>

#include "core/system/RunningProcess.h"

namespace qm {

// Asks a running program to quit: the app's requester, a fake in tests.
class AppQuitRequesting {
public:
    virtual ~AppQuitRequesting() = default;
    // Asks the process as the snapshot recorded it to quit, and blocks until it answers; true when
    // it has ended. A process that no longer matches the record (its pid reused) is not asked.
    virtual bool requestQuit(const std::string& displayName, const RunningProcess& process) = 0;
};

}  // namespace qm
