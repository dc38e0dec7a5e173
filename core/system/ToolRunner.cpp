#include "core/system/ToolRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "core/base/ErrnoDescription.h"
#include "core/base/FileDescriptor.h"
#include "core/system/ToolError.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShortestTimeoutSeconds = 0.1;
// Far beyond what any caller passes, and well inside the clock's range.
constexpr double kLongestTimeoutSeconds = 1e9;

Clock::duration timeoutDuration(double seconds) {
    if (!(seconds >= kShortestTimeoutSeconds)) seconds = kShortestTimeoutSeconds;  // also NaN
    seconds = std::min(seconds, kLongestTimeoutSeconds);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::vector<std::string> toolEnvironment() {
    const char* home = std::getenv("HOME");
    return {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", std::string("HOME=") + (home ? home : "/"), "LANG=en_US.UTF-8"};
}

// A NULL-terminated array of pointers into `texts`, which must outlive it.
std::vector<char*> cStrings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

// Both ends close on exec, so tools started at the same time by other threads never inherit
// them; the read end does not block, so one loop can drain both pipes.
Pipe makePipe(const ToolPath& tool) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw ToolError::launchFailed(tool, errnoDescription(errno));
    Pipe pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
    const int flags = ::fcntl(pipe.readEnd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(pipe.readEnd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        throw ToolError::launchFailed(tool, errnoDescription(errno));
    }
    return pipe;
}

class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// Starts the tool with /dev/null as input, the pipes' write ends as its outputs, no other
// descriptor, an empty signal mask and every signal at its default. Returns its pid or the
// error number of the failure.
int spawn(const ToolPath& tool, const std::vector<std::string>& arguments, int stdoutFD, int stderrFD, pid_t& pid) {
    SpawnFileActions actions;
    SpawnAttributes attributes;
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    for (const int result :
         {::posix_spawn_file_actions_adddup2(actions.get(), stdoutFD, STDOUT_FILENO),
          ::posix_spawn_file_actions_adddup2(actions.get(), stderrFD, STDERR_FILENO),
          ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
          ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1),
          ::posix_spawnattr_setsigmask(attributes.get(), &noSignals),
          ::posix_spawnattr_setsigdefault(attributes.get(), &allSignals),
          ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)}) {
        if (result != 0) return result;
    }
    std::vector<std::string> argv{tool.path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto environment = toolEnvironment();
    return ::posix_spawn(&pid, tool.path.c_str(), actions.get(), attributes.get(), cStrings(argv).data(),
                         cStrings(environment).data());
}

// A started tool, held by a pidfd: the descriptor stays bound to this process even after it
// has been reaped, so a signal sent through it can never reach a later process with its pid.
class ChildProcess {
public:
    // Takes hold of the freshly spawned, not yet reaped `pid`. Throws launchFailed when no pidfd
    // can be had; the child is then killed and reaped, since it could never be timed out.
    ChildProcess(const ToolPath& tool, pid_t pid) : processFD_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
        if (processFD_.isOpen()) return;
        const int error = errno;
        if (error != ESRCH) {
            ::kill(pid, SIGKILL);  // still our unreaped child, so the pid cannot have been reused
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        throw ToolError::launchFailed(tool, errnoDescription(error));
    }

    int pollDescriptor() const { return processFD_.get(); }

    void terminate() const { ::syscall(SYS_pidfd_send_signal, processFD_.get(), SIGTERM, nullptr, 0); }

    // Reaps the ended process: its exit status, or the number of the signal that ended it; -1
    // when it was reaped elsewhere and its status is lost.
    std::int32_t reap() const {
        siginfo_t info{};
        while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(processFD_.get()), &info, WEXITED) != 0) {
            if (errno != EINTR) return -1;
        }
        return info.si_status;
    }

private:
    FileDescriptor processFD_;
};

// One output pipe of the tool and everything read from it so far.
struct OutputStream {
    FileDescriptor readEnd;
    std::vector<std::uint8_t> bytes;

    bool isOpen() const { return readEnd.isOpen(); }

    // Appends everything readable now; closes the pipe at its end (or on a read error, after
    // which nothing more can come from it).
    void drainAvailable() {
        std::array<std::uint8_t, 64 * 1024> chunk;
        while (true) {
            const ssize_t count = ::read(readEnd.get(), chunk.data(), chunk.size());
            if (count > 0) {
                bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                if (count < 0 && errno == EAGAIN) return;
                readEnd.reset();
                return;
            }
        }
    }
};

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left, 0, INT_MAX));
}

}  // namespace

ToolResult ToolRunner::run(const ToolPath& tool, const std::vector<std::string>& arguments, double timeout) {
    if (!tool.isExecutableFile()) throw ToolError::notInstalled(tool);
    const auto start = Clock::now();

    auto output = makePipe(tool);
    auto errors = makePipe(tool);
    pid_t pid = 0;
    if (const int error = spawn(tool, arguments, output.writeEnd.get(), errors.writeEnd.get(), pid); error != 0) {
        throw ToolError::launchFailed(tool, errnoDescription(error));
    }
    // Only the tool may hold the write ends now, so the pipes end when it (and what it started) does.
    output.writeEnd.reset();
    errors.writeEnd.reset();
    const ChildProcess child(tool, pid);
    const auto deadline = Clock::now() + timeoutDuration(timeout);

    OutputStream streams[] = {{std::move(output.readEnd), {}}, {std::move(errors.readEnd), {}}};
    bool ended = false;
    bool timedOut = false;
    while (!ended || streams[0].isOpen() || streams[1].isOpen()) {
        std::array<pollfd, 3> watched{};
        nfds_t count = 0;
        for (const auto& stream : streams) {
            if (stream.isOpen()) watched[count++] = pollfd{stream.readEnd.get(), POLLIN, 0};
        }
        if (!ended) watched[count++] = pollfd{child.pollDescriptor(), POLLIN, 0};
        const int wait = ended || timedOut ? -1 : millisecondsUntil(deadline);
        if (::poll(watched.data(), count, wait) < 0) continue;  // EINTR, or a transient shortage

        for (auto& stream : streams) {
            if (!stream.isOpen()) continue;
            const auto found = std::find_if(watched.begin(), watched.begin() + count,
                                            [&](const pollfd& entry) { return entry.fd == stream.readEnd.get(); });
            if (found != watched.begin() + count && found->revents != 0) stream.drainAvailable();
        }
        if (!ended && watched[count - 1].revents != 0) ended = true;
        if (!ended && !timedOut && Clock::now() >= deadline) {
            timedOut = true;
            child.terminate();
        }
    }

    ToolResult result;
    result.exitCode = child.reap();
    result.stdout_ = std::move(streams[0].bytes);
    result.stderr_ = std::move(streams[1].bytes);
    result.duration = std::chrono::duration<double>(Clock::now() - start).count();
    result.timedOut = timedOut;
    return result;
}

}  // namespace qm
