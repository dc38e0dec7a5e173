#pragma once

#include <string>
#include <string_view>

#include "core/archive/ArchiveEntryMatching.h"
#include "core/fs/DirectoryContext.h"
#include "core/fs/EntryJudging.h"

namespace qm {

// What an archive or disk image met in a folder walk adds to the content inspection: the
// protected and review matches of the paths inside a ZIP-family archive (listed without
// extracting anything), a review match for an encrypted or incompletely listed one, and a
// review match for any other archive or disk image, whose contents are not inspected. Files of
// other kinds add nothing. `path` is the entry's full path, `name` its name (its extension,
// compared in lower case, decides); `context` is that of the folder holding it. Never fails.
ArchiveInspector::EntryMatches archiveReviewMatch(const std::string& path, std::string_view name,
                                                  const DirectoryContext& context, const EntryJudging& judging);

}  // namespace qm
