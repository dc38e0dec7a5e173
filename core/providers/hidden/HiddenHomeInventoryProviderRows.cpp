/*
 * Builds the information row for one measured hidden folder. makeCandidate() brings together three
 * inputs, the known-folder table, the protection decision for the path and the measurement, and
 * derives from them the evidence, the restrictions and the item class. Protection outranks an
 * incomplete measurement, which outranks what the table says. Whatever the outcome, the row
 * carries a restriction saying that it can't be deleted here.
 */
#include "core/providers/hidden/HiddenHomeInventoryProvider.h"

#include "core/catalog/L.h"
#include "core/model/InspectionGapMessages.h"
#include "core/model/Uniqued.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;

const std::string inventoryGroup = "Hidden home folders";

// The parameters put the often omitted rule and detail last, while Evidence is filled as title,
// detail, source, confidence, rule. Confidence is high throughout, as these items state observed
// facts or fixed notes.
Evidence evidenceItem(LocalizedMessage title, EvidenceSource source, std::optional<RuleID> rule = std::nullopt,
                      std::optional<LocalizedMessage> detail = std::nullopt) {
    return {std::move(title), std::move(detail), std::move(source), Confidence::high, std::move(rule)};
}

}  // namespace

LocalizedMessage HiddenHomeInventoryProvider::protectedRestriction(const LocalizedMessage& reason) {
    return hidden::restrictionProtected(reason);
}

Candidate HiddenHomeInventoryProvider::makeCandidate(const ScanContext& context, const std::string& name,
                                                     const MeasuredEntry& entry, const MeasurementResult& result,
                                                     bool completelyMeasured) {
    const auto& folders = knownFolders();
    const auto found = folders.find(name);
    // Points into the table that knownFolders() keeps for the whole run, so it stays valid; null
    // means the name is not in the table.
    const Known* known = found == folders.end() ? nullptr : &found->second;
    const ProtectionDecision decision = context.protection.evaluate(entry.path);
    const SizeMeasurement& size = result.size;
    // Compares the owner of the folder itself with the scanning user; the owners of entries inside
    // it are not looked at here.
    const bool otherAccount = entry.identity.uid != context.user.uid;
    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};

    std::vector<Evidence> evidence{evidenceItem(hidden::evidenceAllocatedSize(size.displayText()), filesystem,
                                                ruleIDs::hiddenHomeFolder,
                                                hidden::evidenceFileFolderCounts(size.fileCount, size.directoryCount))};
    // Explains a total that is lower than the sum of the files: further links to a file already
    // counted were skipped.
    if (size.hardLinkDuplicatesSkipped() > 0) {
        evidence.push_back(evidenceItem(hidden::evidenceHardLinks(size.hardLinkDuplicatesSkipped()), filesystem));
    }
    if (otherAccount) evidence.push_back(evidenceItem(hidden::evidenceOtherAccount(), filesystem));
    for (const auto& reason : decision.reasons) {
        evidence.push_back(evidenceItem(reason, {EvidenceSource::ProtectionProfile{}}));
    }
    if (known) {
        for (const auto& note : known->listedElsewhere) {
            evidence.push_back(evidenceItem(note, {EvidenceSource::Rule{}}, ruleIDs::hiddenHomeFolder));
        }
    }

    std::vector<Restriction> restrictions;
    // With no size at all, access is the thing to ask for; a partial measurement lists its gaps
    // instead. Only one of the two is added.
    if (size.basis == SizeBasis::unavailable) {
        restrictions.push_back({Restriction::AccessRequired{Permission::fullDiskAccess}});
    } else if (!completelyMeasured) {
        restrictions.push_back({Restriction::InspectionIncomplete{inspectionGapMessages(result.inspection.gaps)}});
    }
    // Starts as the reason for an incomplete measurement and is replaced in the other cases.
    // Protection is tested first, so a protected folder with gaps names its protection here, while
    // the gaps stay in the restriction above.
    LocalizedMessage notDeletable = hidden::restrictionNotFullyInspected();
    if (decision.isProtected) {
        // front() on an empty list is undefined, hence the general text when a protection comes
        // without reasons. Only the first reason goes here; the evidence has them all.
        notDeletable = decision.reasons.empty() ? hidden::restrictionProtectedByProfile()
                                                : protectedRestriction(decision.reasons.front());
    } else if (completelyMeasured) {
        notDeletable = hidden::restrictionInformationOnly();
    }
    restrictions.push_back({Restriction::NotDeletableHere{std::move(notDeletable)}});

    // Follows the same precedence as the reason above. For example, ".docker" is personal data
    // when completely measured and unprotected, not inspected when there are gaps, and protected
    // whenever the decision says so.
    ItemClass itemClass = ItemClass::reviewFirst;
    if (decision.isProtected) {
        itemClass = ItemClass::protected_;
    } else if (!completelyMeasured) {
        itemClass = ItemClass::notInspected;
    } else if (known && known->personal) {
        itemClass = ItemClass::personalData;
    }
    // Protected and not inspected rows get no priority set here.
    const bool keptByDefault = itemClass == ItemClass::reviewFirst || itemClass == ItemClass::personalData;

    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = inventoryGroup;
    // The path makes the identifier differ between folders; for "/Users/me/.npm" it is
    // "hidden:/Users/me/.npm".
    fields.kind = {CandidateKind::Information{"hidden:" + entry.path}};
    fields.name = LocalizedMessage::verbatim(name);
    fields.location = entry.path;
    // The table's owner wins over the other-account label; the evidence still mentions the other
    // account in that case.
    if (known) {
        fields.owner = known->owner;
    } else if (otherAccount) {
        fields.owner = hidden::ownerOtherAccount();
    }
    fields.itemClass = itemClass;
    if (keptByDefault) fields.priority = Priority::keepByDefault;
    fields.size = size;
    fields.summary = known ? known->purpose : hidden::summaryUnidentified();
    fields.evidence = std::move(evidence);
    fields.uncertainty = {hidden::uncertaintyTotalIncludesOthers(), hidden::uncertaintyFileInformationOnly()};
    fields.consequence = known ? known->impact : hidden::consequenceUnknown();
    fields.restrictions = uniqued(restrictions);
    // The whole decision goes along, so the row keeps the same judgement that its class and
    // restrictions were derived from.
    fields.protection = decision;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm
