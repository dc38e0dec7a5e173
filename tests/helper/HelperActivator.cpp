/*
 * Plays the part of systemd's socket activation for a helper process. It keeps the listening
 * socket itself and passes it to each helper it starts, so clients can connect before a start or
 * between two runs. `helper_` is above zero exactly while a started child has not been waited for.
 */
#include "tests/helper/HelperActivator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/privileged/UnixSocket.h"
#include "support/ErrnoError.h"

namespace qm::testing {

HelperActivator::HelperActivator(std::string path)
    : path_(std::move(path)), listening_(UnixSocket::listen(path_, 0666, 16)) {}

HelperActivator::~HelperActivator() { stop(); }

void HelperActivator::stop() {
    if (helper_ <= 0) return;
    ::kill(helper_, SIGTERM);
    ::waitpid(helper_, nullptr, 0);
    // Allows another start, and keeps a later stop from signalling a process that has since got
    // this number.
    helper_ = -1;
}

void HelperActivator::start(const std::vector<std::string>& options) {
    if (helper_ > 0) throw std::logic_error("the helper runs already");
    std::vector<std::string> arguments{QM_TEST_HELPER_VARIANT};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Pointers into `arguments`, which must not change before execv.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throwErrno("starting the helper");
    // dup2 clears close-on-exec on the copy but does nothing when both numbers are equal, hence
    // fcntl for 3.
    if (child == 0) {
        // Only async-signal-safe calls from here on: the listening socket becomes descriptor 3.
        if (listening_.get() == 3 ? ::fcntl(3, F_SETFD, 0) < 0 : ::dup2(listening_.get(), 3) < 0) ::_exit(126);
        char pid[32];
        const int length = std::snprintf(pid, sizeof pid, "LISTEN_PID=%d", static_cast<int>(::getpid()));
        if (length <= 0) ::_exit(126);
        // putenv keeps the pointer, so both buffers must live until execv.
        char fds[] = "LISTEN_FDS=1";
        ::putenv(pid);
        ::putenv(fds);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    helper_ = child;
}

// Returns the raw wait status, to be read with WIFEXITED and the like.
int HelperActivator::waitForExit() {
    int status = 0;
    if (helper_ <= 0 || ::waitpid(helper_, &status, 0) != helper_) throw std::logic_error("no helper to wait for");
    helper_ = -1;
    return status;
}

// Accepts nothing, so the connection stays queued for the helper.
void HelperActivator::waitForConnection() const {
    pollfd entry{listening_.get(), POLLIN, 0};
    while (::poll(&entry, 1, -1) < 0) {
        if (errno != EINTR) throwErrno("waiting for a connection");
    }
}

}  // namespace qm::testing
