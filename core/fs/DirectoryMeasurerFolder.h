#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/DirectoryContext.h"
#include "core/fs/DirectoryMeasurer.h"
#include "core/model/FileIdentity.h"

namespace qm {

// One folder as the walk listed it: fixed once made, then shared read-only by the walk, which
// takes its entries, and the recorder, which records them, possibly on another thread.
struct DirectoryMeasurer::Folder {
    std::string path;      // absolute, in the walk's normal form
    std::string relative;  // "" for the root
    DirectoryContext context;
    std::vector<std::string> names;  // in the order the file system gave them
    // None when the entry could not be examined or lies on another mount (neither is counted).
    std::vector<std::optional<FileIdentity>> identities;
    // The folder's own entry in the manifest. Entries are numbered in the order they are recorded,
    // the root 0, so the walk, which hands them over in that order, knows each number.
    std::uint32_t node = 0;
};

// Writes the path of the entry `name` in the folder at `folder` into `buffer`, which is reused
// from entry to entry: the name alone below "" (the root, in relative paths), "/" + name below "/".
inline void assignChildPath(std::string& buffer, std::string_view folder, std::string_view name) {
    buffer.assign(folder);
    if (!folder.empty() && folder != "/") buffer += '/';
    buffer += name;
}

// The same path as a new string.
inline std::string childPath(std::string_view folder, std::string_view name) {
    std::string path;
    assignChildPath(path, folder, name);
    return path;
}

}  // namespace qm
