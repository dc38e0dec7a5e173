#include "platform/AppQuitRequester.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "core/base/FileDescriptor.h"
#include "core/system/SystemProcessInspector.h"

namespace qm {

namespace {

// Through the system calls themselves: the C library's declarations lack C linkage here.
int openPidfd(std::int32_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

bool sendTerm(const FileDescriptor& pidfd) {
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0U) == 0;
}

// Whether the process behind the pidfd has ended (a zombie counts as ended).
bool hasEnded(const FileDescriptor& pidfd) {
    pollfd entry{pidfd.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

bool isRecorded(const RunningProcess& now, const RunningProcess& recorded) {
    return recorded.startTime != 0 && now.startTime == recorded.startTime && now.uid == recorded.uid &&
           now.name == recorded.name;
}

}  // namespace

AppQuitRequester::AppQuitRequester(Sleep sleep) : sleep_(std::move(sleep)) {}

bool AppQuitRequester::requestQuit(const std::string&, const RunningProcess& process) {
    if (process.pid <= 1 || process.pid == ::getpid()) return false;
    const FileDescriptor pidfd(openPidfd(process.pid));
    if (!pidfd.isOpen()) return errno == ESRCH;
    // The table is read after the pidfd was opened: if the pid was reused before, the process
    // read is the one the pidfd holds, or the pidfd's process has ended, which the poll sees.
    const auto now = SystemProcessInspector().process(process.pid);
    if (hasEnded(pidfd)) return true;
    if (!now || !isRecorded(*now, process)) return false;
    if (!sendTerm(pidfd)) return errno == ESRCH;
    for (int poll = 0; poll < polls; ++poll) {
        sleep_(pollInterval);
        if (hasEnded(pidfd)) return true;
    }
    return false;
}

}  // namespace qm
