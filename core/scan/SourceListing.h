#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/fs/MeasuredEntry.h"
#include "core/model/ProviderID.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"

// How a scan source lists a folder (one level, as listDirectory does) so that a folder it could
// not read never passes for an empty one.
namespace qm::SourceListing {

// The entries of a folder a source starts from. None, silently, when nothing can be found at the
// path (lstat fails: it is absent, or below a folder that cannot be searched): absence is no
// fault. None too when something is there that cannot be listed (no permission, not a folder, a
// link, a read error); then a `notScanned` coverage row for the path, from `source`, says why
// ("It could not be read (access denied).").
std::optional<std::vector<MeasuredEntry>> listOrReport(const std::string& path, const ProviderID& source,
                                                       const CandidateProvider::Emit& emit);

// listOrReport for a folder a source of the scan starts from, which other sources may start from
// too: a listing of the folder that the context's sharedListings keep from another source is
// taken as it is, and a listing made here is kept for the others; a source asking while another
// lists the folder waits for that listing. A folder that could not be listed is tried again by
// each source, and each reports it.
std::optional<std::vector<MeasuredEntry>> listOrReport(const ScanContext& context, const std::string& path,
                                                       const ProviderID& source, const CandidateProvider::Emit& emit);

// The entries of a folder found below a start folder; none when it cannot be listed, whatever the
// reason, for the sources that skip such a folder without a row.
std::vector<MeasuredEntry> listOrEmpty(const std::string& path);

}  // namespace qm::SourceListing
