/*
 * Answers questions about processes by reading /proc. system() fills a ProcCalls with functions
 * built on a few shared helpers for links, small text files and folders of numbered entries. An
 * answer carries a value or an errno number, and the number is adjusted where a missing file
 * really means that the process has ended or the descriptor was closed. The one object that lives
 * on between calls is the ExecutableLinks behind readableExecutablePaths.
 */
#include "core/protection/ProcCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <sstream>
#include <string_view>

#include "core/base/FileDescriptor.h"
#include "core/fs/DirectoryStream.h"
#include "core/protection/ExecutableLinks.h"
#include "core/protection/ProcLink.h"

namespace qm {
namespace {

// The kernel's flag of a kernel thread in /proc/<pid>/stat.
constexpr unsigned long kKernelThreadFlag = 0x00200000;

std::string processFolder(std::int32_t pid) { return "/proc/" + std::to_string(pid); }

bool processExists(std::int32_t pid) {
    struct stat status {};
    return ::lstat(processFolder(pid).c_str(), &status) == 0;
}

// ENOENT below /proc/<pid> is ESRCH when /proc/<pid> itself has gone.
int processError(int error, std::int32_t pid) { return error == ENOENT && !processExists(pid) ? ESRCH : error; }

// The whole text must be the number: "12" gives 12, while "12a", "self", an empty text and a value
// too large for T give none.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

ProcAnswer<std::string> readLink(const std::string& path) { return readProcLink(AT_FDCWD, path.c_str()); }

ProcAnswer<std::string> readFile(const std::string& path) {
    // With O_NOFOLLOW a symbolic link at the end of the path is an error instead of being
    // followed.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.isOpen()) return ProcAnswer<std::string>::failure(errno);
    std::string content;
    char chunk[4096];
    while (true) {
        // Files in /proc report no useful size beforehand, so the content is gathered until a read
        // returns 0. A read interrupted by a signal (EINTR) is simply tried again.
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count > 0) {
            content.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return {std::move(content), 0};
        } else if (errno != EINTR) {
            return ProcAnswer<std::string>::failure(errno);
        }
    }
}

// The entries of a folder whose names are decimal numbers.
template <class T>
ProcAnswer<std::vector<T>> numberedEntries(const std::string& path) {
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return ProcAnswer<std::vector<T>>::failure(errno);
    DirectoryStream stream(std::move(folder));
    std::vector<std::string> names;
    if (!stream.isOpen()) return ProcAnswer<std::vector<T>>::failure(errno);
    if (const int error = stream.readNames(names); error != 0) return ProcAnswer<std::vector<T>>::failure(error);
    std::vector<T> numbers;
    for (const auto& name : names) {
        // /proc also holds names such as "self" and "meminfo"; these are passed over and are no
        // error.
        if (const auto value = number<T>(name)) numbers.push_back(*value);
    }
    return {std::move(numbers), 0};
}

// "pid (comm) state ppid pgrp session tty tpgid flags ...": the name may hold blanks and
// parentheses, so the fields are counted from the last ")".
std::optional<ProcessStatus> parseStat(const std::string& stat) {
    const auto open = stat.find('(');
    // With the last ")" taken as the end, "7 (a) b) S 1 ..." gives the name "a) b" and the state
    // "S".
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    std::int32_t parentPID = 0;
    long ignored = 0;
    unsigned long flags = 0;
    // The four ignored fields are read as signed numbers because tpgid is -1 for a process without
    // a terminal.
    if (!(fields >> state >> parentPID >> ignored >> ignored >> ignored >> ignored >> flags)) return std::nullopt;
    // The effective id is 0 for now. readStatus fills it in, except for a kernel thread, where 0
    // (root) is already right.
    return ProcessStatus{parentPID, 0, stat.substr(open + 1, close - open - 1), (flags & kKernelThreadFlag) != 0};
}

// The effective id: the second number of the "Uid:" line.
std::optional<std::uint32_t> effectiveUID(const std::string& status) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        // The line reads real, effective, saved and file system id, parted by tabs: "Uid: 1000 0 0
        // 0" gives 0.
        if (!line.starts_with("Uid:")) continue;
        std::istringstream ids(line.substr(4));
        std::uint32_t real = 0;
        std::uint32_t effective = 0;
        if (ids >> real >> effective) return effective;
    }
    return std::nullopt;
}

// Joins two files read one after the other. The process may end between the reads, so each failure
// goes through processError; a text that cannot be parsed is reported as EIO.
ProcAnswer<ProcessStatus> readStatus(std::int32_t pid) {
    const auto stat = readFile(processFolder(pid) + "/stat");
    if (!stat.value) return ProcAnswer<ProcessStatus>::failure(processError(stat.error, pid));
    auto parsed = parseStat(*stat.value);
    if (!parsed) return ProcAnswer<ProcessStatus>::failure(EIO);
    // Kernel threads run as root and are never matched, so their longer status is not read.
    if (parsed->isKernelThread) return {std::move(parsed), 0};
    const auto status = readFile(processFolder(pid) + "/status");
    if (!status.value) return ProcAnswer<ProcessStatus>::failure(processError(status.error, pid));
    const auto uid = effectiveUID(*status.value);
    if (!uid) return ProcAnswer<ProcessStatus>::failure(EIO);
    parsed->effectiveUID = *uid;
    return {std::move(parsed), 0};
}

}  // namespace

ProcCalls ProcCalls::system() {
    ProcCalls calls;
    calls.processIDs = [] { return numberedEntries<std::int32_t>("/proc"); };
    calls.status = readStatus;
    calls.executablePath = [](std::int32_t pid) {
        auto answer = readLink(processFolder(pid) + "/exe");
        // A process that still exists may have no executable to name, as a kernel thread does.
        // ENOENT is therefore kept in that case and becomes ESRCH only once the process folder has
        // gone.
        if (!answer.value) answer.error = processError(answer.error, pid);
        return answer;
    };
    const auto isKernelThread = [](std::int32_t pid) {
        const auto answer = readStatus(pid);
        // A process whose status cannot be read counts as no kernel thread.
        return answer.value && answer.value->isKernelThread;
    };
    // The links are held by a shared pointer, so copies of this function work on the same
    // ExecutableLinks.
    calls.readableExecutablePaths = [links = std::make_shared<ExecutableLinks>(ExecutableLinks::defaultMostKept(),
                                                                               isKernelThread)](
                                        const std::vector<std::int32_t>& pids) { return links->readAll(pids); };
    // A process without a working directory has ended, or is a zombie that holds nothing.
    calls.workingDirectory = [](std::int32_t pid) {
        auto answer = readLink(processFolder(pid) + "/cwd");
        if (!answer.value && answer.error == ENOENT) answer.error = ESRCH;
        return answer;
    };
    calls.descriptors = [](std::int32_t pid) {
        auto answer = numberedEntries<int>(processFolder(pid) + "/fd");
        if (!answer.value && answer.error == ENOENT) answer.error = ESRCH;
        return answer;
    };
    calls.descriptorPath = [](std::int32_t pid, int descriptor) {
        auto answer = readLink(processFolder(pid) + "/fd/" + std::to_string(descriptor));
        // Here the missing entry is the descriptor's own, so the answer is the error for a
        // descriptor that is not open.
        if (!answer.value && answer.error == ENOENT) answer.error = EBADF;
        return answer;
    };
    return calls;
}

}  // namespace qm
