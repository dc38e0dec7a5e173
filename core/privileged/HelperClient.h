#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include "core/catalog/LocalizedMessage.h"
#include "core/privileged/HelperDaemonManaging.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/PrivilegedExecuting.h"

namespace qm {

// The app's side of the helper daemon: carries each request over a new connection to the helper's
// socket and hands back the response, within the request's deadline; and registers, removes and
// reports the daemon through the service manager. Keeps no state between calls, so calls may
// overlap, each with its own socket.
class HelperClient final : public PrivilegedExecuting {
public:
    struct Options {
        std::string socketPath;
        // How a call waits for the reply; tests reach a deadline without waiting for it.
        HelperFrame::Waiter wait = HelperFrame::pollReadable;
        // The uid the helper must run as.
        std::uint32_t serverUID = 0;
    };

    // The largest response read.
    static constexpr std::size_t maxResponseBytes = 64 * 1024 * 1024;

    // `bundleIdentifier` is the running app's (none when it has none); `bundlePath` the bundle
    // folder the daemon's units come from.
    HelperClient(std::shared_ptr<HelperDaemonManaging> daemon, std::optional<std::string> bundleIdentifier,
                 std::string bundlePath, Options options);

    // The request within its deadline; a request without one (a removal, a rebuild, which may wait
    // on an administrator dialog) goes out only after a ping answered within the ping's deadline,
    // whatever the answer. Throws what send() throws.
    PrivilegedResponse perform(const PrivilegedRequest& request) override;

    // A call the helper turns away before it has read the request (its queue full, no place left
    // for the user) is made again on a new connection, up to this many times in all, after a
    // pause that starts at `firstRetryPause` and doubles.
    static constexpr int connectionAttempts = 4;
    static constexpr std::chrono::milliseconds firstRetryPause{10};

    // One call on a new connection: the JSON bytes and a fresh 32-byte authorization form sent, the
    // reply read within the request's own deadline, the connection closed however it ends; again
    // when the helper turned it away unread (above). Throws the codec's errors unchanged (also for
    // an empty reply), HelperClientError (no answer in time, no form, a server not running as
    // root), or std::system_error when the socket cannot be reached or closes without a reply.
    PrivilegedResponse send(const PrivilegedRequest& request) const;

    // True when the daemon still waits for the user's approval. Throws HelperClientError
    // (NotReleaseBuild, RegistrationIncomplete) or the manager's error.
    bool registerDaemon() const;
    // Throws HelperClientError (NotReleaseBuild) or the manager's error.
    void unregisterDaemon() const;
    // The daemon's state in words; never fails.
    LocalizedMessage status() const;
    // Whether the service manager reports the daemon enabled; false when it cannot be asked.
    bool isEnabled() const;
    // Whether the daemon's units lie inside the app bundle.
    bool isDaemonBundled() const;

    // Where the daemon's units lie in a bundle folder.
    static std::string unitsFolder(const std::string& bundlePath);

private:
    void requireReleaseBuild() const;
    // One exchange on a new connection: the reply frame, or none when the helper turned the
    // connection away without reading the request.
    std::optional<std::string> exchange(const std::string& bytes, const std::string& form,
                                        std::optional<double> timeout) const;

    std::shared_ptr<HelperDaemonManaging> daemon_;
    std::optional<std::string> bundleIdentifier_;
    std::string bundlePath_;
    Options options_;
};

}  // namespace qm
