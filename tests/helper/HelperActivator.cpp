#include "HelperActivator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/ErrnoError.h"

namespace qm::testing {

HelperActivator::HelperActivator(std::string path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening_.isOpen() || ::bind(listening_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path_.c_str(), 0666) != 0 || ::listen(listening_.get(), 16) != 0) {
        throwErrno("making the helper's socket");
    }
}

HelperActivator::~HelperActivator() { stop(); }

void HelperActivator::stop() {
    if (helper_ <= 0) return;
    ::kill(helper_, SIGTERM);
    ::waitpid(helper_, nullptr, 0);
    helper_ = -1;
}

void HelperActivator::start(const std::vector<std::string>& options) {
    if (helper_ > 0) throw std::logic_error("the helper runs already");
    std::vector<std::string> arguments{QM_TEST_HELPER_VARIANT};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throwErrno("starting the helper");
    if (child == 0) {
        // Only async-signal-safe calls from here on: the listening socket becomes descriptor 3.
        if (listening_.get() == 3 ? ::fcntl(3, F_SETFD, 0) < 0 : ::dup2(listening_.get(), 3) < 0) ::_exit(126);
        char pid[32];
        const int length = std::snprintf(pid, sizeof pid, "LISTEN_PID=%d", static_cast<int>(::getpid()));
        if (length <= 0) ::_exit(126);
        char fds[] = "LISTEN_FDS=1";
        ::putenv(pid);
        ::putenv(fds);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    helper_ = child;
}

int HelperActivator::waitForExit() {
    int status = 0;
    if (helper_ <= 0 || ::waitpid(helper_, &status, 0) != helper_) throw std::logic_error("no helper to wait for");
    helper_ = -1;
    return status;
}

void HelperActivator::waitForConnection() const {
    pollfd entry{listening_.get(), POLLIN, 0};
    while (::poll(&entry, 1, -1) < 0) {
        if (errno != EINTR) throwErrno("waiting for a connection");
    }
}

}  // namespace qm::testing
