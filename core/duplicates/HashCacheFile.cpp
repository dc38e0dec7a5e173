/*
 * Turns the hash cache's rows into JSON text and back. Loading is forgiving: it reads the file up
 * to a size limit, decodes it in one go and filters the entries, and failures to open, read or
 * decode come back as an empty optional instead of an exception. Writing builds the text by hand,
 * row by row, in the form the decoder reads, and hands it to AtomicFile in portions through a
 * callback that keeps its place between calls.
 */
#include "core/duplicates/HashCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <exception>

#include "core/base/FileDescriptor.h"
#include "core/fs/AtomicFile.h"

namespace qm::HashCacheFile {
namespace {

constexpr std::size_t readChunk = 1 << 20;

// The whole file, or nothing when it is not a regular file, is larger than the limit (also when
// it grew while being read) or cannot be read.
std::optional<std::string> readWhole(const std::string& path, std::uint64_t maxFileBytes) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) return std::nullopt;
    struct stat status {};
    // The open descriptor is examined, not the path, so the answer holds for the very file that is
    // read below.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > maxFileBytes) {
        return std::nullopt;
    }
    std::string contents;
    std::vector<char> chunk(readChunk);
    while (true) {
        // Asks for up to one byte beyond the limit, so growth shows: with a limit of 10 and 10
        // bytes held, 1 byte is asked for, and getting it means too large while getting none means
        // the end. It is at least 1 here, since a read of 0 bytes would look like the end of the
        // file.
        const std::size_t allowed = maxFileBytes + 1 - contents.size();
        const ssize_t count = ::read(fd.get(), chunk.data(), std::min(chunk.size(), allowed));
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        contents.append(chunk.data(), static_cast<std::size_t>(count));
        if (contents.size() > maxFileBytes) return std::nullopt;
    }
    return contents;
}

template <class Integer>
void appendNumber(std::string& text, Integer value) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars always has room. It
    // writes no terminating zero, hence the append by range.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// One element exactly as the plain encoder writes it: no spaces, keys sorted.
void appendRow(std::string& text, const HashCache::Row& row) {
    // The sorted order puts "modified" before "size", unlike the fields of Key. The hash goes in
    // without escaping, which is right only for text that passed isHashText, as store() and load()
    // require.
    text += R"({"key":{"device":)";
    appendNumber(text, row.key.device);
    text += R"(,"inode":)";
    appendNumber(text, row.key.inode);
    text += R"(,"modified":)";
    appendNumber(text, row.key.modified);
    text += R"(,"size":)";
    appendNumber(text, row.key.size);
    text += R"(},"sha256":")";
    text.append(row.sha256.data(), row.sha256.size());
    text += "\"}";
}

}  // namespace

bool isHashText(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::vector<HashCache::Entry>> load(const std::string& path, std::uint64_t maxFileBytes,
                                                  std::size_t maxEntries) {
    const auto contents = readWhole(path, maxFileBytes);
    if (!contents) return std::nullopt;
    std::vector<HashCache::Entry> decoded;
    try {
        decoded = json::Decoder::plain().read<std::vector<HashCache::Entry>>(*contents);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<HashCache::Entry> kept;
    for (auto& entry : decoded) {
        // Only kept entries count towards the limit, so those dropped for a malformed hash take no
        // place from later ones.
        if (kept.size() == maxEntries) break;
        if (isHashText(entry.sha256)) kept.push_back(std::move(entry));
    }
    return kept;
}

void write(const std::string& path, const std::vector<std::span<const HashCache::Row>>& pieces) {
    std::size_t next = 0;
    bool opened = false;
    bool closed = false;
    bool first = true;
    // Each call appends at most one piece and returns true; the call after the closing bracket
    // adds nothing and returns false. Two pieces thus take three calls: "[" with the first rows,
    // the other rows with "]", then the end. With no pieces the first call gives "[]".
    AtomicFile::write(path, [&](std::string& text) {
        if (closed) return false;
        if (!opened) {
            text += '[';
            opened = true;
        }
        if (next < pieces.size()) {
            for (const HashCache::Row& row : pieces[next++]) {
                // The flag lives across calls, so the comma also falls between the last row of one
                // piece and the first of the next.
                if (!first) text += ',';
                first = false;
                appendRow(text, row);
            }
        }
        if (next == pieces.size()) {
            text += ']';
            closed = true;
        }
        return true;
    });
}

}  // namespace qm::HashCacheFile
