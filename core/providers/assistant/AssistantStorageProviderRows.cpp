/*
 * Turns a RowInput into a finished Candidate and does the size arithmetic behind the rows. The
 * all-data row and the subfolder row fill in a RowInput and hand it to makeRow, which has the
 * location evaluated for protection and derives evidence and restrictions from the size, the
 * decision and the inspection gaps. File sizes start from emptyMeasurement, grow in measureFiles
 * and can be merged with addMeasurements. Nothing is kept between calls, so a running total
 * belongs to the caller.
 */
#include <unordered_set>

#include "core/catalog/L.h"
#include "core/model/InspectionGapMessages.h"
#include "core/providers/assistant/AssistantStorageProvider.h"
#include "core/rules/RuleIDs.h"

namespace qm {

namespace {

namespace as = L::core::assistant;
namespace hidden = L::core::hidden;

// The measured size comes first and carries the rule ID; the protection reasons follow as evidence
// of their own. With 2 skipped hard links and one reason the row gets three entries, with neither
// it gets one.
std::vector<Evidence> rowEvidence(const SizeMeasurement& size, const ProtectionDecision& decision) {
    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};
    std::vector<Evidence> evidence{{as::evidenceMeasured(size.displayText()),
                                    hidden::evidenceFileFolderCounts(size.fileCount, size.directoryCount), filesystem,
                                    Confidence::high, ruleIDs::assistantStorage}};
    if (size.hardLinkDuplicatesSkipped() > 0) {
        evidence.push_back({hidden::evidenceHardLinks(size.hardLinkDuplicatesSkipped()), std::nullopt, filesystem,
                            Confidence::high, std::nullopt});
    }
    for (const auto& reason : decision.reasons) {
        evidence.push_back(
            {reason, std::nullopt, {EvidenceSource::ProtectionProfile{}}, Confidence::high, std::nullopt});
    }
    return evidence;
}

// The first restriction is unconditional, so no row can come out without it. An unavailable size
// asks for access and takes precedence over gaps, which are then left out.
std::vector<Restriction> rowRestrictions(const std::string& assistantName, const SizeMeasurement& size,
                                         const std::optional<ContentInspection>& inspection) {
    std::vector<Restriction> restrictions{{Restriction::NotDeletableHere{as::restrictionProtected(assistantName)}}};
    if (size.basis == SizeBasis::unavailable) {
        restrictions.push_back({Restriction::AccessRequired{Permission::fullDiskAccess}});
    } else if (inspection && !inspection->gaps.empty()) {
        restrictions.push_back({Restriction::InspectionIncomplete{inspectionGapMessages(inspection->gaps)}});
    }
    return restrictions;
}

}  // namespace

Candidate AssistantStorageProvider::makeRow(const Assistant& assistant, RowInput input, const ScanContext& context) {
    ProtectionDecision decision = context.protection.evaluate(input.location);
    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = assistant.name;
    fields.kind = {CandidateKind::Information{input.payload}};
    fields.name = std::move(input.name);
    fields.location = input.location;
    fields.owner = LocalizedMessage::verbatim(assistant.name);
    fields.itemClass = ItemClass::protected_;
    // Evidence and restrictions read the size and the decision, so both are built before those are
    // moved into the fields below.
    fields.evidence = rowEvidence(input.size, decision);
    fields.restrictions = rowRestrictions(assistant.name, input.size, input.inspection);
    fields.size = std::move(input.size);
    fields.summary = std::move(input.summary);
    // The row's own doubts come before the shared one: an all-data row ends up with two, a row
    // without extras with one.
    fields.uncertainty = std::move(input.extraUncertainty);
    fields.uncertainty.push_back(hidden::uncertaintyFileInformationOnly());
    fields.consequence = std::move(input.consequence);
    fields.recreatability = {Recreatability::NotRecreatable{as::recreatabilityNotRecreatable()}};
    fields.requiredPermission = Permission::none;
    fields.protection = std::move(decision);
    fields.isRecommended = false;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

// The bare folder path is the payload; the combined rows of the same folder add "#databases",
// "#small" or "#files", which keeps the four apart.
Candidate AssistantStorageProvider::allDataRow(const Assistant& assistant, const std::string& folderPath,
                                               const MeasurementResult& result, const ScanContext& context) {
    return makeRow(assistant,
                   {.payload = "assistant:" + folderPath,
                    .name = as::rowAllDataName(assistant.name),
                    .location = folderPath,
                    .size = result.size,
                    .inspection = result.inspection,
                    .summary = assistant.purpose,
                    .consequence = assistant.impact,
                    .extraUncertainty = {as::rowAllDataUncertainty()}},
                   context);
}

Candidate AssistantStorageProvider::subfolderRow(const ScanContext& context, const Assistant& assistant,
                                                 const std::string& path, const std::string& name,
                                                 const std::optional<Group>& group, const MeasurementResult& result) {
    RowInput input{.payload = "assistant:" + path,
                   .name = {},
                   .location = path,
                   .size = result.size,
                   .inspection = result.inspection,
                   .summary = {},
                   .consequence = {},
                   .extraUncertainty = {}};
    // Both branches must set all three texts left empty above. A known folder "sessions" is named
    // by its group's title plus " (sessions)", an unknown one by its bare name.
    if (group) {
        input.name = titleWithDetail(group->title, name);
        input.summary = group->purpose;
        input.consequence = group->impact;
    } else {
        input.name = LocalizedMessage::verbatim(name);
        input.summary = as::rowUnknownFolderPurpose(assistant.name);
        input.consequence = as::rowUnknownFolderImpact(assistant.name);
    }
    return makeRow(assistant, std::move(input), context);
}

// Both sizes are set rather than left absent because measureFiles dereferences them without a
// check.
SizeMeasurement AssistantStorageProvider::emptyMeasurement() {
    SizeMeasurement size;
    size.logical = ByteCount{0};
    size.allocated = ByteCount{0};
    size.basis = SizeBasis::measured;
    return size;
}

SizeMeasurement AssistantStorageProvider::measureFiles(const std::vector<MeasuredEntry>& entries) {
    SizeMeasurement size = emptyMeasurement();
    std::unordered_set<std::uint64_t> linkedInodes;
    for (const auto& entry : entries) {
        // The inode is recorded for multiply-linked files alone, and insert reports false from the
        // second sighting on. Two names for one file of 4,096 bytes give 4,096 bytes, a file count
        // of 1 and 1 skipped duplicate. Inode numbers are unique within one volume, so the entries
        // must share one.
        if (entry.identity.isHardLinked() && !linkedInodes.insert(entry.identity.inode).second) {
            ++size.editRareCounts().hardLinkDuplicatesSkipped;
            continue;
        }
        *size.logical += ByteCount{entry.identity.size};
        *size.allocated += ByteCount{entry.identity.allocated};
        ++size.fileCount;
    }
    return size;
}

SizeMeasurement AssistantStorageProvider::addMeasurements(const SizeMeasurement& first, const SizeMeasurement& second) {
    SizeMeasurement sum = first;
    // An absent size counts as zero, so the sum has both sizes even when neither side did: 300,000
    // plus absent gives 300,000.
    sum.logical = first.logical.value_or(ByteCount{0}) + second.logical.value_or(ByteCount{0});
    sum.allocated = first.allocated.value_or(ByteCount{0}) + second.allocated.value_or(ByteCount{0});
    sum.fileCount += second.fileCount;
    sum.directoryCount += second.directoryCount;
    if (second.hardLinkDuplicatesSkipped() != 0) {
        sum.editRareCounts().hardLinkDuplicatesSkipped += second.hardLinkDuplicatesSkipped();
    }
    return sum;
}

}  // namespace qm
