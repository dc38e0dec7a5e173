#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/fs/DirectoryStream.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/FolderPlace.h"

namespace qm {

// A folder of the walk, found when its parent was read: waiting to be read, being read, read, or
// taken by the walk. The fields above `state` are written by the thread that finds it, before it
// is queued, and then used by the one thread that reads it. `state` changes with the Readers' lock
// held; `read` and `failure` are written before `state` becomes `read` and belong to the walk from
// then on, so the walk takes a folder read without the lock.
struct DirectoryMeasurer::FolderRead::Subfolder {
    enum class State { waiting, reading, read, taken };

    // The entry indexes leading to it from the root: the walk takes folders in the order of these.
    FolderPlace order;
    std::shared_ptr<const DirectoryStream> parent;  // let go once the folder is opened
    std::string path;
    std::size_t nameStart = 0;  // where its name begins in `path`
    std::uint64_t inode = 0;
    std::int64_t depth = 0;

    std::atomic<State> state = State::waiting;
    std::optional<FolderRead> read;
    std::exception_ptr failure;
};

}  // namespace qm
