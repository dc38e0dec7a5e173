/*
 * Turns the flat entry list of an archive into questions for the protection rules, and recognises
 * a list that holds a single application. Both public functions split entries with pathPieces,
 * whose pieces are views into the entry strings and so need those strings to stay alive.
 * matchEntries rebuilds each path piece by piece, has `judging` classify each new prefix, and
 * sorts protected and review verdicts into two lists; other verdicts leave no trace.
 */
#include "core/archive/ArchiveEntryMatching.h"

#include <set>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "core/archive/ArchiveFormat.h"
#include "core/base/UnicodeText.h"

namespace qm::ArchiveInspector {
namespace {

// The pieces of an entry path between its "/" characters, empty ones dropped.
std::vector<std::string_view> pathPieces(std::string_view entry) {
    std::vector<std::string_view> pieces;
    while (!entry.empty()) {
        const std::size_t slash = entry.find('/');
        const std::string_view piece = entry.substr(0, slash);
        if (!piece.empty()) pieces.push_back(piece);
        // With no "/" left, substr above took the whole rest and this empties the view, which ends
        // the loop. "a//b/" gives "a" and "b".
        entry.remove_prefix(slash == std::string_view::npos ? entry.size() : slash + 1);
    }
    return pieces;
}

bool isZipPackage(std::string_view name) { return zipPackageExtensions().contains(lowercasedExtension(name)); }

}  // namespace

EntryMatches matchEntries(const EntryJudging& judging, const std::string& archivePath,
                          const std::vector<std::string>& entries, const std::optional<DirectoryContext>& context) {
    const DirectoryContext base = context.value_or(DirectoryContext{.role = judging.rootRole()});
    const bool archiveIsPackage = isZipPackage(archivePath) || base.insidePackage;
    EntryMatches matches;
    std::unordered_set<std::string> evaluated;
    for (const auto& entry : entries) {
        const auto pieces = pathPieces(entry);
        std::string prefix;
        bool insidePackage = archiveIsPackage;
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            if (index > 0) {
                // Set from the piece before, so a package's own name is judged by what surrounds
                // it: for "lib/a.jar/x" in a plain zip the flag is false at "lib" and "lib/a.jar"
                // and true at "x".
                insidePackage = insidePackage || isZipPackage(pieces[index - 1]);
                prefix += '/';
            }
            prefix += pieces[index];
            // Comes after prefix and insidePackage are updated, since deeper pieces build on both
            // even when this prefix was already judged for an earlier entry.
            if (!evaluated.insert(prefix).second) continue;
            const bool isFolder = index + 1 < pieces.size() || entry.ends_with('/');
            DirectoryContext pieceContext = base;
            pieceContext.insidePackage = insidePackage;
            std::string path = archivePath + "/" + prefix;
            const EntryVerdict verdict = judging.classify(path, pieces[index], isFolder, pieceContext);
            if (const auto* protected_ = std::get_if<EntryVerdict::Protected>(&verdict.value)) {
                matches.protectedMatches.push_back({std::move(path), protected_->ruleID, protected_->reason});
            } else if (const auto* review = std::get_if<EntryVerdict::Review>(&verdict.value)) {
                matches.reviewMatches.push_back({std::move(path), review->ruleID, review->reason});
            }
        }
    }
    return matches;
}

std::optional<std::string> singleTopLevelApp(const std::vector<std::string>& entries) {
    std::set<std::string_view> topLevel;
    for (const auto& entry : entries) {
        if (entry.starts_with("__MACOSX/") || entry.ends_with(".DS_Store")) continue;
        const auto pieces = pathPieces(entry);
        if (!pieces.empty()) topLevel.insert(pieces.front());
    }
    // The count is tested first, so the set is known to hold an element when begin() is read.
    if (topLevel.size() != 1 || !lowercased(*topLevel.begin()).ends_with(".app")) return std::nullopt;
    return std::string(*topLevel.begin());
}

}  // namespace qm::ArchiveInspector
