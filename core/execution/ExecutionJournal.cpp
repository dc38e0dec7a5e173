#include "core/execution/ExecutionJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/FileDescriptor.h"
#include "core/model/Json.h"

namespace qm {

std::string ExecutionJournal::line(const std::string& encoded) {
    std::string text = encoded;
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.push_back('\n');
    return text;
}

bool ExecutionJournal::appendRecord(const Record& record) { return append(record); }

bool ExecutionJournal::appendResult(const ItemResult& result) { return append(result); }

template <class T>
bool ExecutionJournal::append(const T& value) {
    std::string text;
    try {
        text = line(json::Encoder::shared().text(value));
    } catch (const std::exception&) {
        return false;
    }
    const std::lock_guard guard(mutex_);
    return write(text);
}

bool ExecutionJournal::write(const std::string& text) {
    // Not blocking in open and then refusing anything but a regular file keeps a named pipe or a
    // device at the journal's name from stalling the run or taking its lines.
    const FileDescriptor file(
        ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!file.isOpen()) return false;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // A last line cut short (a full disk, a stop in the middle of a write) would make this line
    // unreadable too, and with it a run's start or end: it goes on a line of its own.
    char last = '\n';
    if (status.st_size > 0 && ::pread(file.get(), &last, 1, status.st_size - 1) != 1) last = '\n';
    const std::string appended = last == '\n' ? text : '\n' + text;
    // One write puts the whole line at the end; a short write goes on from where it stopped.
    std::size_t written = 0;
    while (written < appended.size()) {
        const auto count = ::write(file.get(), appended.data() + written, appended.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace qm
