/*
 * Walks the entries directly inside the home and reports on the dot-named ones. scan() settles the
 * review switch and the grant, lists the home once, then sorts each entry out by name and file
 * type; only a real folder that is neither protected by name nor excluded reaches measureFolder().
 * That step sends a coverage record first and then, if becomesRow() agrees, the row built by
 * makeCandidate(). No state is kept between entries or scans.
 */
#include "core/providers/hidden/HiddenHomeInventoryProvider.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/providers/assistant/AssistantStorageProvider.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;

// The assistant-storage source reports the folders of the AI assistants.
bool isAssistantFolder(std::string_view name) {
    return std::ranges::any_of(AssistantStorageProvider::assistants(),
                               [name](const auto& assistant) { return assistant.folder == name; });
}

}  // namespace

ProviderDescriptor HiddenHomeInventoryProvider::descriptor() const {
    // value() relies on the registry holding an entry under this provider's ID, so the two must be
    // kept in step.
    return ProviderRegistry::descriptor(providerID).value();
}

void HiddenHomeInventoryProvider::scan(const ScanContext& context, const Emit& emit) const {
    if (!context.scope.includeAdvancedReview) return;
    const std::string& home = context.user.homeDirectory;
    // Checked before the listing, so a home outside the grant is recorded but not read.
    if (!context.isGranted(home)) {
        emitNotScanned(emit, providerID, home, hidden::coverageOutsideGrant());
        return;
    }
    std::vector<MeasuredEntry> entries;
    try {
        entries = listDirectory(home);
    } catch (const FileSystemError& error) {
        // Only a denial becomes a coverage record asking for Full Disk Access; other listing
        // errors go on to the caller, so they don't pass for a home without hidden folders.
        if (!error.isAccessDenied()) throw;
        emitCoverage(emit, providerID, home, {LocationStatus::AccessRequired{Permission::fullDiskAccess}});
        return;
    }
    for (const MeasuredEntry& entry : entries) {
        const std::string name(lastPathComponent(entry.path));
        if (!name.starts_with('.') || name == "." || name == "..") continue;
        // Tested before the file type, so the Trash gets this record whatever kind of entry it is.
        if (name == ".Trash") {
            emitNotScanned(emit, providerID, entry.path, hidden::coverageTrashNotLooked());
            continue;
        }
        // Skipped without a record, because another source reports these folders and a second
        // report would show them twice.
        if (isAssistantFolder(name)) continue;
        switch (entry.identity.fileType) {
            case FileType::directory:
                // The protected names come before the exclusion test, so a folder that is both is
                // recorded as system data, not as excluded.
                if (PathPolicy::protectedNames.contains(name)) {
                    emitNotScanned(emit, providerID, entry.path, hidden::coverageSystemData());
                } else if (context.isExcludedFromScan(entry.path)) {
                    emitNotScanned(emit, providerID, entry.path, hidden::coverageExcluded());
                } else {
                    measureFolder(context, name, entry, emit);
                }
                break;
            // A link is recorded but not followed: its target may lie outside the home or be
            // measured elsewhere.
            case FileType::symlink:
                emitNotScanned(emit, providerID, entry.path, hidden::coverageSymlink());
                break;
            // Hidden files such as ".zshrc" pass silently, since this source is about folders.
            case FileType::regular:
            case FileType::other:
                break;
        }
    }
}

void HiddenHomeInventoryProvider::measureFolder(const ScanContext& context, const std::string& name,
                                                const MeasuredEntry& entry, const Emit& emit) {
    context.control->checkpoint();
    const Timestamp started = context.now();
    // Judged by file information only: no protection policy walks with it.
    const auto result = context.measure(entry.path, ContentRole::generic, {}, std::nullopt, false, false);
    // Without a result there is neither a coverage record nor a row.
    if (!result) return;
    const double duration = std::chrono::duration<double>(context.now() - started).count();
    emit(ScanEvent{ScanEvent::Coverage{CandidateFactory::coverage(entry.path, providerID, result, duration)}});
    // The coverage record above has gone out by now, so a small folder still counts as looked at
    // even though it gets no row.
    if (!becomesRow(*result)) return;
    emit(ScanEvent{ScanEvent::Candidate{makeCandidate(context, name, entry, *result, isCompletelyMeasured(*result))}});
}

bool HiddenHomeInventoryProvider::isCompletelyMeasured(const MeasurementResult& result) {
    // Both parts are needed: a measured total can still come with gaps, and then it may be too
    // low.
    return result.size.basis == SizeBasis::measured && result.inspection.gaps.empty();
}

bool HiddenHomeInventoryProvider::becomesRow(const MeasurementResult& result) {
    // An incomplete total can't prove that a folder is small, so the size threshold is not applied
    // to it.
    if (!isCompletelyMeasured(result)) return true;
    // The comparison is strict: 10,000,000 bytes give no row, 10,000,001 do. A complete result
    // without an allocated size gives none either.
    return result.size.allocated && result.size.allocated->bytes > sizeThreshold;
}

}  // namespace qm
