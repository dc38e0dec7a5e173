#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/fs/DirectoryContext.h"
#include "core/fs/EntryJudging.h"
#include "core/model/ProtectedMatch.h"

namespace qm::ArchiveInspector {

// The matches an archive's contents contribute, in the order found.
struct EntryMatches {
    std::vector<ProtectedMatch> protectedMatches{};
    std::vector<ProtectedMatch> reviewMatches{};

    bool operator==(const EntryMatches&) const = default;
};

// Judges the paths inside an archive by the protection rules, as if they were entries of a
// folder walk below the archive: every distinct prefix of the entries ("lib", "lib/a.jar",
// "lib/a.jar/x"...) is asked once, as the archive's path + "/" + the prefix, with its last
// piece as the name. Prefixes with a piece after them are folders, and so is an entry ending in
// "/". Everything at or below a ZIP-based package (jar, whl, war...) counts as inside a package,
// and so does the whole archive when it is one or lies in one. `context` is that of the folder
// holding the archive; without one, a context of the judged root's role is used.
EntryMatches matchEntries(const EntryJudging& judging, const std::string& archivePath,
                          const std::vector<std::string>& entries, const std::optional<DirectoryContext>& context);

// The name of the one application at the top level of the entries ("App.app" for "App.app/..."),
// ignoring "__MACOSX/" entries and ".DS_Store" files; nothing when the top level holds anything
// else or nothing at all.
std::optional<std::string> singleTopLevelApp(const std::vector<std::string>& entries);

}  // namespace qm::ArchiveInspector
