#include "core/fs/DirectoryStream.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace qm {

DirectoryStream::DirectoryStream(FileDescriptor folder) : stream_(::fdopendir(folder.get())) {
    // The stream owns the descriptor from now on; without a stream the descriptor closes here.
    if (stream_ != nullptr) folder.release();
}

DirectoryStream::DirectoryStream(DirectoryStream&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}

DirectoryStream& DirectoryStream::operator=(DirectoryStream&& other) noexcept {
    if (this != &other) {
        if (stream_ != nullptr) ::closedir(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

DirectoryStream::~DirectoryStream() {
    if (stream_ != nullptr) ::closedir(stream_);
}

int DirectoryStream::readNames(std::vector<std::string>& names, const std::function<void(std::size_t)>& afterEach) {
    std::size_t kept = 0;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(stream_);
        if (entry == nullptr) return errno;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        names.emplace_back(name);
        ++kept;
        if (afterEach) afterEach(kept);
    }
}

}  // namespace qm
