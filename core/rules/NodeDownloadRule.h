#pragma once

#include <string>
#include <string_view>

#include "core/archive/TarArchive.h"
#include "core/rules/RuleCheck.h"

// Rule HS1: a download folder nvm keeps in ~/.nvm/.cache/bin (prebuilt) or ~/.nvm/.cache/src (source).
namespace qm::CleanupRules {

// Proves the folder holds exactly one tar archive of the release named by `slug` and nothing nvm
// does not keep there, lists the whole archive (only when nothing else speaks against the unit),
// and records the archive with its listing digest; states whether that version is installed.
void checkNodeDownload(const std::string& slug, const std::string& version, bool prebuilt, Check& check);

// Whether a tar entry belongs in a prebuilt release whose top folder is `slug`.
bool isNodeMember(std::string_view path, TarArchive::EntryKind kind, std::string_view slug);

}  // namespace qm::CleanupRules
