#include "core/archive/ArchiveReviewMatch.h"

#include <algorithm>
#include <array>

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveProblemSummary.h"
#include "core/archive/ZipDirectoryReader.h"
#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/base/WordSet.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

// Whether the name is told to be no archive by a look that makes no string: a walk meets a
// million files, nearly all with a short ASCII extension that is no archive's. Other names (a
// "/", a long or a non-ASCII extension, which Unicode lower-casing may turn into an archive's)
// are left to lowercasedExtension.
bool isPlainlyNoArchive(std::string_view name) {
    static const WordSet archives(ArchiveInspector::archiveExtensions());
    if (name.find('/') != std::string_view::npos) return false;
    const std::string_view extension = nameExtension(name);
    std::array<char, 16> lowered{};
    if (extension.size() > lowered.size() || !isASCII(extension)) return false;
    std::transform(extension.begin(), extension.end(), lowered.begin(), lowercasedASCII);
    return !archives.contains(std::string_view(lowered.data(), extension.size()));
}

}  // namespace

ArchiveInspector::EntryMatches archiveReviewMatch(const std::string& path, std::string_view name,
                                                  const DirectoryContext& context, const EntryJudging& judging) {
    // The zip family lies inside the archive extensions: most files of a walk are no archive,
    // and one look tells so.
    if (isPlainlyNoArchive(name)) return {};
    const std::string extension = ArchiveInspector::lowercasedExtension(name);
    if (!ArchiveInspector::archiveExtensions().contains(extension)) return {};
    if (ArchiveInspector::zipFamilyExtensions().contains(extension)) {
        const ArchiveInspector::Listing listing = ArchiveInspector::listZip(path);
        if (listing.encrypted) {
            return {.reviewMatches = {{path, "ARCHIVE-encrypted", L::core::archive::reviewEncrypted()}}};
        }
        auto matches = ArchiveInspector::matchEntries(judging, path, listing.entries, context);
        if (!listing.problems.empty()) {
            matches.reviewMatches.push_back(
                {path, "ARCHIVE-incomplete", ArchiveInspector::incompleteReview(joinedBySemicolons(listing.problems))});
        }
        return matches;
    }
    return {.reviewMatches = {{path, "ARCHIVE-uninspected", L::core::archive::reviewUninspected()}}};
}

}  // namespace qm
