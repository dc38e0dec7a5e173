/*
 * Forks a child that runs a test body, as another user when the parent is root, and carries the
 * body's string back over a pipe. The child writes one tagged message and leaves with _exit; the
 * parent reads until end of file, reaps the child, and then turns message and wait status into an
 * outcome. Reading comes before waiting because a child with more output than the pipe holds would
 * block in write while the parent sat in waitpid.
 */
#include "support/UnprivilegedChild.h"

#include "core/base/FileDescriptor.h"
#include "support/ErrnoError.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace qm::testing {

namespace {

// The child's message starts with one of these, followed by the value or the failure.
constexpr char kValueTag = 'V';
constexpr char kFailureTag = 'F';

// Nonzero, so the parent counts the run as failed whatever the message says.
constexpr int kFailedExitCode = 125;

void dropTo(uid_t uid, gid_t gid) {
    // Groups go first: once the user id is no longer root, the process may not change them.
    // Setting the real, effective and saved ids together leaves no root id to switch back to.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        throwErrno("dropping privileges");
    }
    uid_t realUid = 0, effectiveUid = 0, savedUid = 0;
    gid_t realGid = 0, effectiveGid = 0, savedGid = 0;
    if (::getresuid(&realUid, &effectiveUid, &savedUid) != 0 || ::getresgid(&realGid, &effectiveGid, &savedGid) != 0) {
        throwErrno("reading the new identity");
    }
    const bool identityTaken = realUid == uid && effectiveUid == uid && savedUid == uid && realGid == gid &&
                               effectiveGid == gid && savedGid == gid && ::getgroups(0, nullptr) == 0;
    // setuid(0) has to fail here; success would mean that root can still be regained.
    if (!identityTaken || ::setuid(0) == 0) {
        throw std::runtime_error("privileges were not dropped");
    }
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take only part of the data, so the next round goes on from there.
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string readAll(int fd) {
    std::string data;
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("reading from the child");
        }
        // A count of 0 is end of file, which comes only when no process holds the write end open
        // any more.
        if (count == 0) {
            return data;
        }
        data.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

[[noreturn]] void runChild(int resultFd, uid_t uid, gid_t gid, const std::function<std::string()>& body) {
    std::string message;
    int exitCode = 0;
    try {
        if (UnprivilegedChild::dropsPrivileges()) {
            dropTo(uid, gid);
        }
        // The tag makes even an empty result a one-byte message: "" arrives as "V", which differs
        // from a child that died without writing.
        message = kValueTag + body();
    } catch (const std::exception& error) {
        // The tag becomes a string first, since a char plus a literal would be pointer arithmetic.
        message = std::string(1, kFailureTag) + "exception: " + error.what();
        exitCode = kFailedExitCode;
    } catch (...) {
        message = std::string(1, kFailureTag) + "exception of an unknown type";
        exitCode = kFailedExitCode;
    }
    // A value cut short must not pass for the whole one.
    if (!writeAll(resultFd, message)) {
        exitCode = kFailedExitCode;
    }
    // _exit: no atexit handlers, no flushing of the parent's copied stdio buffers.
    ::_exit(exitCode);
}

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "child killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    return "child exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

bool UnprivilegedChild::dropsPrivileges() { return ::geteuid() == 0; }

UnprivilegedChild::Outcome UnprivilegedChild::run(const std::function<std::string()>& body) const {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        throwErrno("pipe2");
    }
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);

    const pid_t pid = ::fork();
    if (pid < 0) {
        throwErrno("fork");
    }
    if (pid == 0) {
        // runChild does not return, so everything after this branch runs in the parent alone.
        readEnd.reset();
        runChild(writeEnd.get(), uid_, gid_, body);
    }
    writeEnd.reset();  // so that reading ends when the child is gone

    std::string message;
    std::string readFailure;
    try {
        message = readAll(readEnd.get());
    } catch (const std::exception& error) {
        // Kept rather than thrown, so that the child is still reaped below.
        readFailure = error.what();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throwErrno("waitpid");
        }
    }

    Outcome outcome;
    outcome.waitStatus = status;
    const bool exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The exit status counts as much as the message: a child that sent "V..." and was then killed,
    // or could not write all of it, is a failure.
    if (exitedCleanly && readFailure.empty() && !message.empty() && message.front() == kValueTag) {
        outcome.succeeded = true;
        outcome.value = message.substr(1);
        return outcome;
    }
    // The status comes first and the detail after it, e.g. "child exited with status 125;
    // exception: " and the body's error text.
    outcome.failure = describeStatus(status);
    if (!readFailure.empty()) {
        outcome.failure += "; " + readFailure;
    } else if (!message.empty() && message.front() == kFailureTag) {
        outcome.failure += "; " + message.substr(1);
    } else if (message.empty()) {
        outcome.failure += "; no result came back";
    }
    return outcome;
}

}  // namespace qm::testing
