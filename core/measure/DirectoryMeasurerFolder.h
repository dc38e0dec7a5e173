#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fs/DirectoryContext.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/FolderNames.h"
#include "core/model/FileIdentity.h"

namespace qm {

// One folder as the walk listed it: fixed once made, then shared read-only by the walk, which
// takes its entries, and the recorder, which records them, possibly on another thread.
struct DirectoryMeasurer::Folder {
    std::string path;  // absolute, in the walk's normal form
    // Where paths relative to the root begin in the folder's path and its entries' paths: the
    // root's path and a "/" (none after "/"), the same for every folder of a walk.
    std::size_t relativeStart = 0;
    DirectoryContext context;
    // In the order the file system gave them, each with its identity: none when the entry could
    // not be examined or lies on another mount (neither is counted).
    FolderNames names;
    // The folder's own entry in the manifest. Entries are numbered in the order they are recorded,
    // the root 0, so the walk, which hands them over in that order, knows each number.
    std::uint32_t node = 0;
    // The digest of the entries the walk records, as the reading found it.
    FolderRead::Digested digested;

    // The folder's path relative to the root: "" for the root.
    std::string_view relative() const { return std::string_view(path).substr(std::min(relativeStart, path.size())); }
};

// Writes the path of the entry `name` in the folder at `folder` into `buffer`, which is reused
// from entry to entry: the name alone below "" (the root, in relative paths), "/" + name below "/".
inline void assignChildPath(std::string& buffer, std::string_view folder, std::string_view name) {
    buffer.reserve(folder.size() + 1 + name.size());  // a new string grows once, not at each part
    buffer.assign(folder);
    if (!folder.empty() && folder != "/") buffer += '/';
    buffer += name;
}

// The paths of one folder's entries, written one after the other into one buffer: the folder's
// part is written once per folder instead of once per entry.
class ChildPathBuffer {
public:
    void startFolder(std::string_view folder) {
        assignChildPath(buffer_, folder, "");
        stem_ = buffer_.size();
    }
    // The path of the entry `name` of the folder last started; valid until the next call.
    const std::string& of(std::string_view name) {
        buffer_.resize(stem_);
        buffer_ += name;
        return buffer_;
    }

private:
    std::string buffer_;
    std::size_t stem_ = 0;
};

// The same path as a new string.
inline std::string childPath(std::string_view folder, std::string_view name) {
    std::string path;
    assignChildPath(path, folder, name);
    return path;
}

}  // namespace qm
