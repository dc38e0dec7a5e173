/*
 * Finds archive folders by matching names in two listings, the home folder and, with verification
 * on, the top of iCloud Drive, and turns listings into coverage events. Both listings append to
 * one vector, home folders first, and excluded folders are dropped from it at the end. The folder
 * coverage built here also serves the comparison step, for destinations and archive folders alike.
 */
#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/PathPolicy.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"

namespace qm {

namespace {

void appendMatches(const ScanContext::Listing& listing, std::string_view marker, std::vector<std::string>& folders) {
    for (const auto& entry : listing.entries) {
        // A file is passed over whatever its name; only a directory can be an archive folder.
        if (entry.identity.fileType != FileType::directory) continue;
        if (ArchiveDuplicateProvider::nameContains(lastPathComponent(entry.path), marker))
            folders.push_back(entry.path);
    }
}

// The "archive" folders at the top of iCloud Drive; an excluded or unnormalisable iCloud Drive
// is skipped silently. A listing with gaps is reported and used all the same.
void appendICloudDriveMatches(const ScanContext& context, const CandidateProvider::Emit& emit,
                              std::vector<std::string>& folders) {
    const std::string root = context.user.homeDirectory + "/Library/Mobile Documents/com~apple~CloudDocs";
    if (context.isExcludedFromScan(root)) return;
    const auto drive = context.list(root);
    if (!drive) return;
    std::vector<LocalizedMessage> gaps;
    for (const auto& gap : drive->inspection.gaps) {
        // A depth limit does not count as a gap here, since the folders sought lie at the top of
        // the drive.
        if (!std::holds_alternative<InspectionGap::DepthLimit>(gap.value)) gaps.push_back(gap.message());
    }
    if (!gaps.empty()) {
        const LocalizedMessage reason =
            ArchiveDuplicateProvider::iCloudIncompleteReason(LocalizedMessage::joined(gaps, "; "));
        emit(ScanEvent{ScanEvent::Coverage{
            LocationCoverage{root, ArchiveDuplicateProvider::providerID, {LocationStatus::NotScanned{reason}}, 0}}});
    }
    appendMatches(*drive, "archive", folders);
}

}  // namespace

bool ArchiveDuplicateProvider::nameContains(std::string_view name, std::string_view marker) {
    // Both sides are folded, so "Photos (ARCHIVE)" contains "(Archive)", while "Old Archive" does
    // not, for lack of the parentheses.
    return lowercased(name).find(lowercased(marker)) != std::string::npos;
}

std::vector<std::string> ArchiveDuplicateProvider::findArchiveFolders(const ScanContext& context, const Emit& emit) {
    std::vector<std::string> folders;
    // A home folder that gives no listing adds nothing, and iCloud Drive is still tried.
    if (const auto home = context.list(context.user.homeDirectory)) appendMatches(*home, "(Archive)", folders);
    if (context.scope.verifyDuplicates) appendICloudDriveMatches(context, emit, folders);
    std::erase_if(folders, [&](const std::string& folder) { return !isIncluded(folder, context); });
    return folders;
}

bool ArchiveDuplicateProvider::isIncluded(const std::string& path, const ScanContext& context) {
    return !context.isExcludedFromScan(path);
}

LocalizedMessage ArchiveDuplicateProvider::iCloudIncompleteReason(const LocalizedMessage& gaps) {
    return L::core::archiveDuplicate::coverageICloudIncomplete(gaps);
}

void ArchiveDuplicateProvider::emitFolderCoverage(const std::string& path, const std::vector<MeasuredEntry>& entries,
                                                  const ContentInspection& inspection, const ScanContext& context,
                                                  const Emit& emit) {
    ByteCount bytes{0};
    // Adds up allocated sizes, not logical ones: three entries of 4096 allocated bytes give 3
    // items and 12288 bytes.
    for (const auto& entry : entries) bytes += ByteCount{entry.identity.allocated};
    std::int64_t denied = 0;
    for (const auto& gap : inspection.gaps) {
        // Only access-denied gaps add to this count: two of them with counts 2 and 1 give 3. A gap
        // of another kind still makes the status partial, with 0 denied when it is alone.
        if (const auto* access = std::get_if<InspectionGap::AccessDenied>(&gap.value)) denied += access->count;
    }
    const auto items = static_cast<std::int64_t>(entries.size());
    LocationStatus status{LocationStatus::Scanned{items, bytes}};
    if (!inspection.gaps.empty()) status = {LocationStatus::Partial{items, bytes, denied}};
    emit(ScanEvent{ScanEvent::Coverage{LocationCoverage{path, providerID, status, 0}}});
    if (inspection.gaps.empty()) return;
    emit(ScanEvent{ScanEvent::Progress{
        providerID, context.display(path) + ": not everything was looked at — " + inspection.gapSummary()}});
}

}  // namespace qm
