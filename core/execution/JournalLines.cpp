#include "core/execution/JournalLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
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

// A journal read in blocks of a fixed size; not open when the path is no regular file or a link.
class JournalBlocks {
public:
    JournalBlocks(const std::string& path, std::size_t blockSize)
        : file_(openJournal(path, size_)), block_(std::max<std::size_t>(blockSize, 1)) {}

    bool isOpen() const { return file_.isOpen(); }
    off_t size() const { return size_; }
    off_t blockSize() const { return static_cast<off_t>(block_.size()); }
    // The bytes from `from` on, up to `to` and at most a block; none on an error or a file that
    // shrank. Valid until the next read.
    std::optional<std::string_view> read(off_t from, off_t to) {
        const auto count = static_cast<std::size_t>(std::min(to - from, blockSize()));
        if (!readAt(file_.get(), from, block_.data(), count)) return std::nullopt;
        return std::string_view(block_.data(), count);
    }

private:
    off_t size_ = 0;
    FileDescriptor file_;
    std::vector<char> block_;
};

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
    JournalBlocks journal(path, blockSize);
    if (!journal.isOpen()) return false;
    PendingLine pending(false);
    for (off_t offset = 0; offset < journal.size();) {
        const auto block = journal.read(offset, journal.size());
        if (!block) return false;
        offset += static_cast<off_t>(block->size());
        std::string_view text = *block;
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
    JournalBlocks journal(path, blockSize);
    if (!journal.isOpen()) return false;
    PendingLine pending(true);
    // The line feed that ends the last line has no line after it; from there on every line feed
    // begins (backwards) a line, empty or not.
    bool atEnd = true;
    bool begun = false;
    for (off_t end = journal.size(); end > 0;) {
        const off_t from = std::max<off_t>(end - journal.blockSize(), 0);
        const auto block = journal.read(from, end);
        if (!block) return false;
        end = from;
        std::string_view text = *block;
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
