/*
 * Turns one removal request into one answer by measuring the item, comparing the result with what
 * was reviewed, and only then deleting. Each comparison returns early, so the remover is reached
 * only when all of them pass. The manifest recorded by the measurement is what the remover works
 * from, which ties the deletion to the content just compared.
 */
#include "core/privileged/HelperRemoval.h"

#include <exception>

#include "core/catalog/L.h"
#include "core/privileged/HelperMeasurement.h"
#include "core/privileged/HelperReply.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/SafeRemover.h"

namespace qm::HelperRemoval {

namespace {

PrivilegedResponse rejected(const LocalizedMessage& reason) {
    return {PrivilegedResponse::Rejected{HelperReply::text(reason)}};
}

PrivilegedResponse contentsChanged(std::int64_t reviewedCount, std::int64_t currentCount) {
    return rejected(L::helper::removalContentsChanged(reviewedCount, currentCount));
}

PrivilegedResponse failed(const std::exception& error) {
    return {PrivilegedResponse::Failed{HelperReply::text(LocalizedMessage::describing(error))}};
}

}  // namespace

PrivilegedResponse perform(const std::string& path, const FileIdentity& expected, const ReviewedContent& reviewed,
                           const ProtectionEngine& protection) {
    MeasurementResult measured;
    try {
        // `true` records the manifest; without one the comparison below refuses the removal.
        measured = HelperMeasurement::measure(path, protection, true);
    } catch (const std::exception& error) {
        return failed(error);
    }
    const ContentInspection& inspection = measured.inspection;
    // Gaps are checked first, since the protected count and digest of an incomplete walk say
    // nothing about what it missed.
    if (!inspection.isComplete()) return rejected(L::helper::removalNotFullyInspected(inspection.gapSummary()));
    if (inspection.protectedCount > 0) return rejected(L::helper::removalContainsProtected(inspection.protectedCount));
    // With 12 entries reviewed and 13 found, the answer names 12 and 13; a changed digest or
    // absent manifest can give two equal counts.
    if (inspection.digest.str() != reviewed.digest || inspection.entryCount != reviewed.entryCount ||
        !measured.manifest) {
        return contentsChanged(reviewed.entryCount, inspection.entryCount);
    }
    try {
        const RemovalStats stats = SafeRemover::removePermanently(path, expected, measured.manifest, "/");
        return {PrivilegedResponse::Removed{stats.filesRemoved, stats.directoriesRemoved, stats.bytesRemoved,
                                            stats.keptUnreviewed}};
    } catch (const PartialRemovalError& error) {
        // Something may already be gone, so the answer carries the counts so far and what is left,
        // which `failed` cannot.
        const RemovalStats& stats = error.stats();
        return {PrivilegedResponse::Stopped{stats.filesRemoved, stats.directoriesRemoved, stats.bytesRemoved,
                                            error.left(), HelperReply::text(error.error().message())}};
    } catch (const std::exception& error) {
        return failed(error);
    }
}

}  // namespace qm::HelperRemoval
