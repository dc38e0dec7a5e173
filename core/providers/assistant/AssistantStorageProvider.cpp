/*
 * Measures the home folders of known assistant tools and reports what they hold as rows. A folder
 * must first pass the link, grant and exclusion checks; then one measurement gives both its
 * coverage event and its total row. A breakdown follows: subfolders, the small ones combined,
 * databases and other files. These rows describe parts of the same folder, so adding them to the
 * total would count data twice.
 */
#include "core/providers/assistant/AssistantStorageProvider.h"

#include <chrono>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;

void emitRow(const CandidateProvider::Emit& emit, Candidate row) {
    emit(ScanEvent{ScanEvent::Candidate{std::move(row)}});
}

}  // namespace

ProviderDescriptor AssistantStorageProvider::descriptor() const {
    // value() throws if the registry has no descriptor for this ID, so the source must stay
    // registered there.
    return ProviderRegistry::descriptor(providerID).value();
}

void AssistantStorageProvider::scan(const ScanContext& context, const Emit& emit) const {
    // Without advanced review the source ends silently, with no coverage event either.
    if (!context.allowsAdvancedReview()) return;
    for (const auto& assistant : assistants()) scanAssistant(context, emit, assistant);
}

void AssistantStorageProvider::scanAssistant(const ScanContext& context, const Emit& emit, const Assistant& assistant) {
    const std::string path = context.user.homeDirectory + "/" + assistant.folder;
    // The link itself is examined, not its target, so a linked folder is reported as not scanned
    // instead of being measured elsewhere. A missing folder or a plain file produces no event.
    const auto identity = lstatIdentityIfPresent(path);
    if (!identity) return;
    if (identity->fileType == FileType::symlink) {
        emitNotScanned(emit, providerID, path, hidden::coverageSymlink());
        return;
    }
    if (identity->fileType != FileType::directory) return;
    if (!context.isGranted(path)) {
        emitNotScanned(emit, providerID, path, hidden::coverageOutsideGrant());
        return;
    }
    if (context.isExcludedFromScan(path)) {
        emitNotScanned(emit, providerID, path, hidden::coverageExcluded());
        return;
    }
    context.control->checkpoint();
    const Timestamp start = context.now();
    // None when the folder vanished since it was looked at: then nothing is said about it.
    const auto result = context.measure(path, ContentRole::generic, {}, std::nullopt, false, false);
    if (!result) return;
    // Fractional seconds around the measurement alone: 1500 ms becomes 1.5. The breakdown below is
    // not included.
    const double elapsed = std::chrono::duration<double>(context.now() - start).count();
    emit(ScanEvent{ScanEvent::Coverage{CandidateFactory::coverage(path, providerID, result, elapsed)}});
    emitFolderRows(context, emit, assistant, path, *result);
}

void AssistantStorageProvider::emitFolderRows(const ScanContext& context, const Emit& emit, const Assistant& assistant,
                                              const std::string& folderPath, const MeasurementResult& result) {
    // Sent before the listing is read, so the total stands even if listing fails.
    emitRow(emit, allDataRow(assistant, folderPath, result, context));
    std::vector<MeasuredEntry> listing;
    try {
        listing = listDirectory(folderPath);
    } catch (const FileSystemError&) {
        // An unlistable folder keeps its total; there is nothing to break it down into.
        return;
    }
    // Filled across the whole loop, so its row can only be sent afterwards: with five measured
    // subfolders of which two are small, three get their own rows and one combined row carries a
    // count of 2.
    SmallFolders small;
    for (const auto& entry : listing) {
        if (entry.identity.fileType != FileType::directory) continue;
        context.control->checkpoint();
        handleSubfolder(context, emit, assistant, entry, small);
    }
    if (small.count > 0) emitRow(emit, smallFoldersRow(assistant, folderPath, small, context));
    const auto [databases, files] = partitionFiles(listing);
    if (!databases.empty()) emitRow(emit, databasesRow(assistant, folderPath, databases, context));
    if (!files.empty()) emitRow(emit, filesRow(assistant, folderPath, files, context));
}

void AssistantStorageProvider::handleSubfolder(const ScanContext& context, const Emit& emit, const Assistant& assistant,
                                               const MeasuredEntry& entry, SmallFolders& small) {
    const std::string name(lastPathComponent(entry.path));
    const auto result = measureSubfolder(context, entry.path);
    // Excluded and vanished subfolders both end here, with no row and no share in the small-folder
    // count.
    if (!result) return;
    std::optional<Group> group;
    if (const auto found = assistant.groups.find(name); found != assistant.groups.end()) group = found->second;
    // Whether the name is a known group is part of the size decision, so the lookup must come
    // first. An unknown name can still get its own row, with an empty group.
    if (isSmallFolder(*result, group.has_value())) {
        small.total = addMeasurements(small.total, result->size);
        ++small.count;
        return;
    }
    emitRow(emit, subfolderRow(context, assistant, entry.path, name, group, *result));
}

std::optional<MeasurementResult> AssistantStorageProvider::measureSubfolder(const ScanContext& context,
                                                                            const std::string& path) {
    // Also true for a path that does not normalise. An excluded subfolder is left out silently.
    if (context.isExcludedFromScan(path)) return std::nullopt;
    // Same arguments as for the whole folder, so that parts and total are measured alike.
    return context.measure(path, ContentRole::generic, {}, std::nullopt, false, false);
}

}  // namespace qm
