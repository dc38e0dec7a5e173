#pragma once

#include <cstdint>
#include <string>

namespace qm {

// Asks a running program to quit: the app's requester, a fake in tests.
class AppQuitRequesting {
public:
    virtual ~AppQuitRequesting() = default;
    // Asks the program to quit and blocks until it answers; true when the program has ended.
    virtual bool requestQuit(const std::string& displayName, std::int32_t pid) = 0;
};

}  // namespace qm
