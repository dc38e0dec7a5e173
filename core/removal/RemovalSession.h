#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/removal/RemovalStaging.h"

namespace qm {

// The staging folders that the permanent removals of one run share, one for each of the few parent
// folders used last: items removed one after another beside each other go through the folder made
// for the first, so that its record is made and synced once for them all, not once for each. A
// folder is kept while it is empty between items; one left holding an entry that could not be put
// back, or whose removal stopped at an error, is closed. Closing removes each empty folder and
// discards its record, as the removal of a single item does at its end. Used by one thread at a
// time.
class RemovalSession {
public:
    RemovalSession() = default;
    RemovalSession(const RemovalSession&) = delete;
    RemovalSession& operator=(const RemovalSession&) = delete;

    // Makes the staging folder in the parent, given a descriptor of it that stays open as long
    // as the folder is kept.
    using Make = std::function<void(int parentFd, std::optional<RemovalStaging>& staging)>;

    // The staging folder for removing the item `itemName` of the open folder `parentFd`, at
    // `parentPath` as reached from `trustedRoot`: the one kept for that very folder, or one that
    // `make` makes now. What `make` throws is passed on, and nothing is kept then.
    RemovalStaging& stagingFor(int parentFd, const std::string& parentPath, const std::string& trustedRoot,
                               const std::string& itemName, const Make& make);
    // Done with an item removed through `staging`; `stopped` when its removal stopped at an error.
    void finishItem(const RemovalStaging& staging, bool stopped);
    // Closes the folders kept in `path` or below it: a walk or removal of `path` must not meet them.
    void closeWithin(const std::string& path);
    // Closes every folder kept.
    void close() { kept_.clear(); }

private:
    struct Kept {
        FileDescriptor parent;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::string parentPath;
        std::string trustedRoot;
        std::optional<RemovalStaging> staging;  // goes before the parent's descriptor
    };

    static constexpr std::size_t keptAtMost = 4;
    std::vector<std::unique_ptr<Kept>> kept_;  // the one used last at the end
};

}  // namespace qm
