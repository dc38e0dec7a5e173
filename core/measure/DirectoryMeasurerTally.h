#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/fs/EntryJudging.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/model/FileIdentity.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// What the walk thread itself counts for every entry it takes: the size, and inside a plug-in
// bundle the targets of its links, read relative to the open folder. Private to the walk thread.
struct DirectoryMeasurer::Tally {
    // Starts with no totals, every count 0 and basis measured.
    Tally();

    // Adds one entry to the size. A regular file with several links counts once, at its first
    // link met (by inode: every counted entry lies on the root's device), and its allocated bytes
    // are remembered for linkedFiles unless it is cloud-only, with how many of its links were met.
    // A folder adds no logical bytes; a cloud-only file adds no allocated bytes.
    void countEntry(const FileIdentity& identity);
    // The files of linkBytes some of whose links were not met, by inode; none when there are none.
    std::optional<std::map<std::uint64_t, SizeMeasurement::LinkedFiles::Links>> linkedOutside() const;
    // Reads the target of the link `name` in the open folder `parentFD` (at most 1024 bytes,
    // ill-formed UTF-8 repaired; none when it cannot be read), never following it.
    void recordLink(const std::string& name, int parentFD, const std::string& relativePath);

    SizeMeasurement size;
    // Counted regular files with several links: their inodes to the links met and their count.
    std::unordered_map<std::uint64_t, SizeMeasurement::LinkedFiles::Links> seenLinks;
    std::map<std::uint64_t, std::uint64_t> linkBytes;  // their inodes to their allocated bytes
    EntryJudging::LinkTargets links;
};

}  // namespace qm
