/*
 * Decides whether the files of each archive folder are compared with the approved destinations or
 * the folder is only measured. A scan first collects the folders, then handles them one after
 * another with a checkpoint before each. Every comparison receives the whole folder list, because
 * it must rule out survivors that lie in an archive folder themselves.
 */
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"

#include "core/catalog/L.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace archive = L::core::archiveDuplicate;

}  // namespace

ProviderDescriptor ArchiveDuplicateProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

void ArchiveDuplicateProvider::scan(const ScanContext& context, const Emit& emit) const {
    const ScanScope& scope = context.scope;
    // The scan goes on after this event: archive folders in the home folder are still looked for
    // and shown as not compared.
    if (!scope.verifyDuplicates) {
        emitCoverage(emit, providerID, archive::coverageICloudDrive().english,
                     {LocationStatus::NotScanned{archive::coverageVerificationOff()}});
    }
    const std::vector<std::string> folders = findArchiveFolders(context, emit);
    if (folders.empty()) {
        emitCoverage(emit, providerID, archive::coverageArchiveLocation().english, {LocationStatus::NotPresent{}});
        return;
    }
    // Both are needed: with verification on but no destination root, the folders still end up as
    // not-compared rows.
    const bool verifies = scope.verifyDuplicates && !scope.archiveDestinationRoots.empty();
    const std::string cloudPrefix = context.user.homeDirectory + "/Library/Mobile Documents";
    for (const auto& folder : folders) {
        context.control->checkpoint();
        if (verifies) {
            verifyArchiveFolder(folder, folder.starts_with(cloudPrefix), folders, context, emit);
        } else {
            reportNotCompared(folder, context, emit);
        }
    }
}

void ArchiveDuplicateProvider::reportNotCompared(const std::string& folder, const ScanContext& context,
                                                 const Emit& emit) {
    // Six levels, no entry or time limit, never slowed down: it only counts, it reads no file.
    const MeasureOptions options{.maxDepth = 6, .stallTimeout = 30};
    // Without a result the row is still emitted, with its size marked unavailable.
    const auto result = context.measure(folder, ContentRole::generic, {}, options, false, false);
    emit(ScanEvent{
        ScanEvent::Candidate{notComparedRow(folder, result ? result->size : SizeMeasurement::unavailable(), context)}});
    emit(ScanEvent{ScanEvent::Coverage{CandidateFactory::coverage(folder, providerID, result, 0)}});
}

}  // namespace qm
