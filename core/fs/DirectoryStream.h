#pragma once

#include <dirent.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm {

// Owns one open directory stream made from a folder descriptor, and closes it (and with it the
// descriptor) exactly once. Moving hands the stream over.
class DirectoryStream {
public:
    // Turns the descriptor into a stream. When fdopendir fails the descriptor is closed, the
    // stream is not open and errno tells why.
    explicit DirectoryStream(FileDescriptor folder);
    DirectoryStream(DirectoryStream&& other) noexcept;
    DirectoryStream& operator=(DirectoryStream&& other) noexcept;
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream();

    bool isOpen() const { return stream_ != nullptr; }
    // The stream's descriptor: entries are examined and opened relative to it.
    int fd() const { return ::dirfd(stream_); }

    // Appends every name of the folder but "." and ".." to `names`, in the order the file system
    // gives them; `afterEach`, when given, is called with the number of names kept so far after
    // each one. Returns 0, or the errno that ended the reading early (the names read until then
    // are kept).
    int readNames(std::vector<std::string>& names, const std::function<void(std::size_t)>& afterEach = {});

private:
    DIR* stream_ = nullptr;
};

}  // namespace qm
