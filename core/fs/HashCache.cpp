#include "core/fs/HashCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/fs/AtomicFile.h"
#include "core/fs/FileDescriptor.h"
#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

constexpr std::size_t readChunk = 1 << 20;

bool isHashText(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The whole file, or nothing when it is not a regular file, is larger than the limit (also when
// it grew while being read) or cannot be read. A symbolic link is not followed.
std::optional<std::string> readCacheFile(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > HashCache::maxFileBytes) {
        return std::nullopt;
    }
    std::string contents;
    std::vector<char> chunk(readChunk);
    while (true) {
        const std::size_t allowed = HashCache::maxFileBytes + 1 - contents.size();
        const ssize_t count = ::read(fd.get(), chunk.data(), std::min(chunk.size(), allowed));
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        contents.append(chunk.data(), static_cast<std::size_t>(count));
        if (contents.size() > HashCache::maxFileBytes) return std::nullopt;
    }
    return contents;
}

// The usable entries of the file in file order: those with a well-formed hash, at most the
// table's limit. One undecodable element makes the whole file unusable.
std::vector<HashCache::Entry> decodeEntries(const std::string& contents) {
    std::vector<HashCache::Entry> decoded;
    try {
        decoded = json::Decoder::plain().read<std::vector<HashCache::Entry>>(contents);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<HashCache::Entry> kept;
    for (auto& entry : decoded) {
        if (kept.size() == HashCache::maxEntries) break;
        if (isHashText(entry.sha256)) kept.push_back(std::move(entry));
    }
    return kept;
}

}  // namespace

HashCache::Key HashCache::Key::of(const FileIdentity& identity) {
    return Key{identity.device, identity.inode, identity.size, std::bit_cast<std::uint64_t>(identity.modificationTime)};
}

HashCache::HashCache(std::optional<std::string> filePath) : filePath_(std::move(filePath)) {
    if (!filePath_) return;
    const auto contents = readCacheFile(*filePath_);
    if (!contents) return;
    for (auto& entry : decodeEntries(*contents)) entries_.insert_or_assign(entry.key, std::move(entry.sha256));
}

std::optional<std::string> HashCache::lookup(const FileIdentity& identity) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(Key::of(identity));
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void HashCache::store(std::string sha256, const FileIdentity& identity) {
    const std::lock_guard lock(mutex_);
    if (entries_.size() >= maxEntries) entries_.clear();
    entries_.insert_or_assign(Key::of(identity), std::move(sha256));
    ++unsaved_;
    if (unsaved_ >= storesPerSave) {
        try {
            saveLocked();
        } catch (const std::exception&) {
            // The table stays as it is and the next store tries again.
        }
    }
}

std::size_t HashCache::count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void HashCache::save() {
    const std::lock_guard lock(mutex_);
    saveLocked();
}

void HashCache::saveLocked() {
    if (!filePath_ || unsaved_ < 1) return;
    std::vector<Entry> table;
    table.reserve(entries_.size());
    for (const auto& [key, sha256] : entries_) table.push_back(Entry{key, sha256});

    const std::filesystem::path folder = std::filesystem::path(*filePath_).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw FileSystemError::fromErrno(error.value(), folder.string());
    }
    AtomicFile::write(*filePath_, json::Encoder::plain().text(table));
    unsaved_ = 0;
}

}  // namespace qm
