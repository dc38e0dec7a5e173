#pragma once
#include <memory>
#include <optional>
#include <string>
#include "helper/AuthorizationSubject.h"
#include "helper/PeerStartTimes.h"

namespace qm {

// Which connections the helper serves: a regular user's process running the installed app binary.
// The binary's path is fixed when the helper is built, never read from the environment or a file.
// A value, safe to share between threads; its copies share the start times kept of the callers.
class ClientCheck {
public:
    explicit ClientCheck(std::string appBinary);

    // The peer of the accepted connection when it may be served, none when the connection is to be
    // closed without a word. The peer is held through a pidfd while its executable is read (the
    // kernel's own pidfd of the peer where it gives one), and the process must still be alive
    // afterwards, so a number taken over by another process is never judged in its place.
    std::optional<AuthorizationSubject> admit(int connection) const;

    const std::string& appBinary() const { return appBinary_; }

private:
    std::string appBinary_;
    std::shared_ptr<PeerStartTimes> startTimes_ = std::make_shared<PeerStartTimes>();
};

}  // namespace qm
