#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/archive/ArchiveListing.h"
#include "core/system/ToolRunning.h"

// Listings of archives the system does not read itself, through a listing tool run by the tool
// runner: tar-family and xip archives through bsdtar, installer packages through pkgutil. Only
// the exit status, the time-out flag and the standard output (one entry path per line) are read.
// Archives inside them are never opened. These never fail: a tool that cannot be started, runs
// too long or fails gives an empty listing with one problem.
namespace qm::ArchiveInspector {

// "/usr/bin/bsdtar -t -f <path>", at most 30 seconds. Blocks while the tool runs.
Listing listWithBsdtar(const std::string& path, ToolRunning& runner);

// "/usr/sbin/pkgutil --payload-files <path>", at most 60 seconds. Blocks while the tool runs.
Listing listPackagePayload(const std::string& path, ToolRunning& runner);

// A tool's output as a listing: one entry per non-empty line (a leading "./" dropped, "." and
// empty names skipped), a problem for every entry that is itself an archive, at most `maxEntries`
// entries (200,000), and at most six problems (the first five and "…").
Listing listingFromLines(std::string_view text, std::int64_t maxEntries = maxListedEntries);

}  // namespace qm::ArchiveInspector
