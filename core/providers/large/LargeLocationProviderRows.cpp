/*
 * Builds the information row of one measured folder. makeRow asks the protection engine about the
 * path once, and that single decision steers the evidence, the class, the summary and the
 * protection stored in the row, so these parts agree with each other. The size figures come from
 * the measurement passed in.
 */
#include "core/providers/large/LargeLocationProvider.h"

#include "core/catalog/L.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

namespace large = L::core::largeLocation;

const std::string largestGroup = "Largest locations";

}  // namespace

LocalizedMessage LargeLocationProvider::protectedSummary(const LocalizedMessage& reason) {
    return large::summaryProtected(reason);
}

Candidate LargeLocationProvider::makeRow(const ScanContext& context, const Measured& measured) {
    const auto& [path, result] = measured;
    const SizeMeasurement& size = result.size;
    const ProtectionDecision decision = context.protection.evaluate(path);
    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};

    std::vector<Evidence> evidence{{large::evidenceMeasuredSize(size.displayText()),
                                    large::evidenceCounts(size.fileCount, size.directoryCount), filesystem,
                                    Confidence::high, ruleIDs::largeLocation}};
    // Denied entries and skipped hard links get evidence only with a count above 0, so an ordinary
    // folder shows just its size and counts.
    if (size.deniedCount() > 0) {
        evidence.push_back(
            {large::evidenceUnreadable(size.deniedCount()), std::nullopt, filesystem, Confidence::high, std::nullopt});
    }
    if (size.hardLinkDuplicatesSkipped() > 0) {
        evidence.push_back({large::evidenceHardLinks(size.hardLinkDuplicatesSkipped()), std::nullopt, filesystem,
                            Confidence::high, std::nullopt});
    }
    if (decision.isProtected) {
        // Every reason becomes evidence, while the summary below has room for the first one only.
        for (const auto& reason : decision.reasons) {
            evidence.push_back(
                {reason, std::nullopt, {EvidenceSource::ProtectionProfile{}}, Confidence::high, std::nullopt});
        }
    }

    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = largestGroup;
    fields.kind = {CandidateKind::Information{"large:" + path}};
    fields.name = LocalizedMessage::verbatim(context.display(path));
    fields.location = path;
    if (decision.isProtected) {
        fields.itemClass = ItemClass::protected_;
        // A protected decision may carry no reason, and front() on an empty vector is undefined,
        // so an empty message takes its place.
        fields.summary =
            protectedSummary(decision.reasons.empty() ? LocalizedMessage("", "", {}) : decision.reasons.front());
    } else {
        fields.itemClass = ItemClass::reviewFirst;
        // Set in this branch only; a protected row keeps the default priority of CandidateFields.
        fields.priority = Priority::keepByDefault;
        fields.summary = large::summaryNoRule();
    }
    fields.size = size;
    fields.evidence = std::move(evidence);
    fields.uncertainty = {large::uncertaintyOverlap()};
    fields.consequence = large::consequence();
    // Applies to protected and unprotected rows alike.
    fields.restrictions = {{Restriction::NotDeletableHere{large::restriction()}}};
    fields.protection = decision;
    // The time the row is built, which in a scan is after the last folder was measured.
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm
