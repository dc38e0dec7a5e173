#include "core/execution/JournalLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm::JournalLines {

namespace {

FileDescriptor openJournal(const std::string& path, off_t& size) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    size = status.st_size;
    return file;
}

// Reads `count` bytes at `offset` into `into`; false on an error or a file that shrank.
bool readAt(int fd, off_t offset, char* into, std::size_t count) {
    while (count > 0) {
        const ssize_t read = ::pread(fd, into, count, offset);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        into += read;
        offset += read;
        count -= static_cast<std::size_t>(read);
    }
    return true;
}

// A line being gathered across blocks, forwards or backwards; one that outgrows the longest line
// is dropped whole. Backwards the pieces are kept reversed, so gathering stays linear.
class PendingLine {
public:
    explicit PendingLine(bool backwards) : backwards_(backwards) {}

    void add(std::string_view piece) {
        if (overlong_) return;
        if (text_.size() + piece.size() > longestLine) {
            overlong_ = true;
            text_.clear();
            return;
        }
        if (backwards_) {
            text_.append(piece.rbegin(), piece.rend());
        } else {
            text_.append(piece);
        }
    }
    // Hands the line on, unless it was too long, and starts the next.
    void end(const std::function<void(std::string_view)>& line) {
        if (backwards_) std::reverse(text_.begin(), text_.end());
        if (!overlong_) line(text_);
        text_.clear();
        overlong_ = false;
    }
    bool empty() const { return text_.empty() && !overlong_; }

private:
    bool backwards_;
    std::string text_;
    bool overlong_ = false;
};

}  // namespace

bool forEach(const std::string& path, const std::function<void(std::string_view)>& line, std::size_t blockSize) {
    off_t size = 0;
    const FileDescriptor file = openJournal(path, size);
    if (!file.isOpen()) return false;
    std::vector<char> block(std::max<std::size_t>(blockSize, 1));
    PendingLine pending(false);
    for (off_t offset = 0; offset < size;) {
        const auto count = static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(block.size())));
        if (!readAt(file.get(), offset, block.data(), count)) return false;
        offset += static_cast<off_t>(count);
        std::string_view text(block.data(), count);
        for (auto feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
            pending.add(text.substr(0, feed));
            pending.end(line);
            text.remove_prefix(feed + 1);
        }
        pending.add(text);
    }
    if (!pending.empty()) pending.end(line);
    return true;
}

bool forEachFromEnd(const std::string& path, const std::function<void(std::string_view)>& line, std::size_t blockSize) {
    off_t size = 0;
    const FileDescriptor file = openJournal(path, size);
    if (!file.isOpen()) return false;
    std::vector<char> block(std::max<std::size_t>(blockSize, 1));
    PendingLine pending(true);
    // The line feed that ends the last line has no line after it; from there on every line feed
    // begins (backwards) a line, empty or not.
    bool atEnd = true;
    bool begun = false;
    for (off_t end = size; end > 0;) {
        const auto count = static_cast<std::size_t>(std::min<off_t>(end, static_cast<off_t>(block.size())));
        end -= static_cast<off_t>(count);
        if (!readAt(file.get(), end, block.data(), count)) return false;
        std::string_view text(block.data(), count);
        for (auto feed = text.rfind('\n'); feed != std::string_view::npos; feed = text.rfind('\n')) {
            pending.add(text.substr(feed + 1));
            if (!atEnd || !pending.empty()) pending.end(line);
            atEnd = false;
            begun = true;
            text.remove_suffix(text.size() - feed);
        }
        pending.add(text);
    }
    if (begun || !pending.empty()) pending.end(line);
    return true;
}

}  // namespace qm::JournalLines
