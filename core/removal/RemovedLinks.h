#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "core/model/FileIdentity.h"

namespace qm {

// The links of multiply-linked files that removals unlinked, counted per file (device and
// inode). A file whose link count fell since it was recorded is unchanged only when it fell by
// exactly the links counted here: pnpm links every file of a project into its store, and
// esbuild links its binary twice inside one node_modules, so removing one link lowers the count
// of another the same removal, or a later item of the same run, is still to remove. Used by one
// thread at a time.
class RemovedLinks {
public:
    // Counts one link of the file just unlinked, as it was examined before the unlink. A file
    // that had no other link is not counted: nothing of it is left to meet again.
    void noteUnlinked(const FileIdentity& unlinked);
    // The links of the file counted so far.
    std::uint32_t of(const FileIdentity& identity) const;
    // The identity with the links counted of it added back: as it was before these removals.
    FileIdentity beforeRemovals(const FileIdentity& identity) const;
    bool empty() const { return links_.empty(); }
    // How many links were counted so far: changes whenever a counted file's links do.
    std::uint64_t counted() const { return counted_; }

private:
    std::map<std::pair<std::int64_t, std::uint64_t>, std::uint32_t> links_;
    std::uint64_t counted_ = 0;
};

}  // namespace qm
