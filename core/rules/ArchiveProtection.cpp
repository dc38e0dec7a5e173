/*
 * Matches an archive's entry names against the protection policy for the archive's own path and
 * reports the outcome only through the blockers of the shared check. With no matches, the check
 * stays as it was.
 */
#include "core/rules/ArchiveProtection.h"

#include "core/archive/ArchiveEntryMatching.h"
#include "core/catalog/L.h"

namespace qm::CleanupRules {
namespace {

// The example of the first match: its path relative to the archive, and its reason.
std::pair<std::string, LocalizedMessage> example(const std::vector<ProtectedMatch>& matches,
                                                 const std::string& archivePath) {
    // Needs at least one match, since front() on an empty vector is undefined; both callers test
    // for that first.
    const ProtectedMatch& first = matches.front();
    // The slash keeps the cut at a folder boundary: for "/d/a.tgz", "/d/a.tgz/bin/x" is shown as
    // "bin/x", while "/d/a.tgz2/x" stays whole.
    const std::string prefix = archivePath + "/";
    std::string shown = first.path.starts_with(prefix) ? first.path.substr(prefix.size()) : first.path;
    return {std::move(shown), first.reason};
}

}  // namespace

void archiveProtectionBlockers(const std::vector<std::string>& entries, const std::string& archivePath, Check& check) {
    const ContentRole role = contentRole(check.unit.kind);
    const auto policy = check.env.protection.descendantPolicy(archivePath, role, {});
    const auto matches = ArchiveInspector::matchEntries(policy, archivePath, entries,
                                                        DirectoryContext{.role = role, .insidePackage = true});
    if (!matches.protectedMatches.empty()) {
        auto [path, reason] = example(matches.protectedMatches, archivePath);
        check.addBlocker(L::core::cleanupRule::archiveProtectedItems(
            static_cast<std::int64_t>(matches.protectedMatches.size()), path, std::move(reason)));
    }
    // Not an alternative to the test above: an archive with both kinds of match is given both
    // blockers.
    if (!matches.reviewMatches.empty()) {
        auto [path, reason] = example(matches.reviewMatches, archivePath);
        check.addBlocker(L::core::cleanupRule::archiveItemsToReview(
            static_cast<std::int64_t>(matches.reviewMatches.size()), path, std::move(reason)));
    }
}

}  // namespace qm::CleanupRules
