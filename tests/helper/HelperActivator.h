#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm::testing {

// Holds the helper's listening socket as systemd does (socket activation): connections wait in
// its queue while no helper runs, and the test variant of the helper is started with the socket
// as its descriptor 3. Starts only processes it then waits for; kills none but its own.
class HelperActivator {
public:
    // A socket listening at `path`, open to every local user.
    explicit HelperActivator(std::string path);
    HelperActivator(const HelperActivator&) = delete;
    HelperActivator& operator=(const HelperActivator&) = delete;
    // Ends a helper still running (SIGTERM to its pid) and waits for it.
    ~HelperActivator();

    // Starts the test variant with the variant's own options (see its main).
    void start(const std::vector<std::string>& options = {});
    // Ends the running helper (SIGTERM to its pid) and waits for it.
    void stop();
    // Waits for the running helper to end; its wait status.
    int waitForExit();
    // Blocks until a connection waits in the socket's queue.
    void waitForConnection() const;

    const std::string& path() const { return path_; }
    // The running helper's pid; -1 when none runs.
    pid_t pid() const { return helper_; }

private:
    std::string path_;
    FileDescriptor listening_;
    pid_t helper_ = -1;
};

}  // namespace qm::testing
