#include "core/system/ProcCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/base/FileDescriptor.h"
#include "core/fs/DirectoryStream.h"
#include "core/system/ExecutableLinks.h"
#include "core/system/ProcLink.h"
#include "core/system/ProcessListing.h"

namespace qm {
namespace {

std::string processFolder(std::int32_t pid) { return "/proc/" + std::to_string(pid); }

bool processExists(std::int32_t pid) {
    struct stat status {};
    return ::lstat(processFolder(pid).c_str(), &status) == 0;
}

// ENOENT below /proc/<pid> is ESRCH when /proc/<pid> itself has gone.
int processError(int error, std::int32_t pid) { return error == ENOENT && !processExists(pid) ? ESRCH : error; }

ProcAnswer<std::string> readLink(const std::string& path) { return readProcLink(AT_FDCWD, path.c_str()); }

// The whole of an open file from its start: for a file of /proc, as the kernel writes it now.
ProcAnswer<std::string> readFromStart(int fd) {
    std::string content;
    char chunk[4096];
    while (true) {
        const ssize_t count = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(content.size()));
        if (count > 0) {
            content.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return {std::move(content), 0};
        } else if (errno != EINTR) {
            return ProcAnswer<std::string>::failure(errno);
        }
    }
}

ProcAnswer<std::string> readFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.isOpen()) return ProcAnswer<std::string>::failure(errno);
    return readFromStart(file.get());
}

// The kernel's count of tasks made, read through /proc/stat kept open: a reading from the start
// makes the kernel write the file afresh, and the open and close it spares are a third of the
// cost of a look at the count. Called by one ProcessListing, under its lock, so no two readings
// interleave their pieces.
std::optional<std::uint64_t> readTasksMade(FileDescriptor& stat) {
    if (!stat.isOpen()) stat.reset(::open("/proc/stat", O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!stat.isOpen()) return std::nullopt;
    const auto text = readFromStart(stat.get());
    return text.value ? ProcFiles::readTasksMade(*text.value) : std::nullopt;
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
        if (const auto value = ProcFiles::readEntryNumber(name)) numbers.push_back(static_cast<T>(*value));
    }
    return {std::move(numbers), 0};
}

ProcAnswer<ProcessStatus> readStatus(std::int32_t pid) {
    auto fields = readProcessStat(pid);
    if (!fields.value) return ProcAnswer<ProcessStatus>::failure(fields.error);
    ProcessStatus parsed{fields.value->parentPID, 0, std::move(fields.value->shortName), fields.value->isKernelThread(),
                         fields.value->startTime};
    // Kernel threads run as root and are never matched, so their longer status is not read.
    if (parsed.isKernelThread) return {std::move(parsed), 0};
    const auto status = readFile(processFolder(pid) + "/status");
    if (!status.value) return ProcAnswer<ProcessStatus>::failure(processError(status.error, pid));
    const auto uid = ProcFiles::readEffectiveUID(*status.value);
    if (!uid) return ProcAnswer<ProcessStatus>::failure(EIO);
    parsed.effectiveUID = *uid;
    return {std::move(parsed), 0};
}

}  // namespace

ProcAnswer<ProcFiles::Stat> readProcessStat(std::int32_t pid) {
    const auto text = readFile(processFolder(pid) + "/stat");
    if (!text.value) return ProcAnswer<ProcFiles::Stat>::failure(processError(text.error, pid));
    auto fields = ProcFiles::readStat(*text.value);
    if (!fields) return ProcAnswer<ProcFiles::Stat>::failure(EIO);
    return {std::move(fields), 0};
}

ProcCalls ProcCalls::system() {
    ProcCalls calls;
    calls.processIDs = [listing = std::make_shared<ProcessListing>(
                            [stat = std::make_shared<FileDescriptor>()] { return readTasksMade(*stat); },
                            [] { return numberedEntries<std::int32_t>("/proc"); })] { return listing->ids(); };
    calls.status = readStatus;
    calls.executablePath = [](std::int32_t pid) {
        auto answer = readLink(processFolder(pid) + "/exe");
        if (!answer.value) answer.error = processError(answer.error, pid);
        return answer;
    };
    const auto isKernelThread = [](std::int32_t pid) {
        const auto answer = readStatus(pid);
        return answer.value && answer.value->isKernelThread;
    };
    calls.readableExecutablePaths =
        [links = std::make_shared<ExecutableLinks>(ExecutableLinks::defaultMostKept(), isKernelThread)](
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
        if (!answer.value && answer.error == ENOENT) answer.error = EBADF;
        return answer;
    };
    return calls;
}

}  // namespace qm
