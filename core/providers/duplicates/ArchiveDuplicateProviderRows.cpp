/*
 * Builds the candidate rows for single archive files and for folders that were not compared. The
 * three file rows start from the same base fields, taken from the folder's listing, so no file is
 * read here. Undecided and cloud-only files then share one manual-review shape, while a proven
 * duplicate gets its own evidence and restrictions and is the only row given deletion methods. No
 * row is marked as recommended.
 */
#include <algorithm>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"
#include "core/rules/RuleIDs.h"

namespace qm {

namespace {

namespace archive = L::core::archiveDuplicate;

const EvidenceSource filesystemSource{EvidenceSource::Filesystem{}};

// What the three rows of one archive file share: the file as the folder's listing saw it.
CandidateFields fileFields(const std::string& folder, const MeasuredEntry& file, const ScanContext& context) {
    CandidateFields fields;
    fields.providerID = ArchiveDuplicateProvider::providerID;
    fields.group = std::string(lastPathComponent(folder));
    fields.kind = {CandidateKind::Path{file.path}};
    fields.name = LocalizedMessage::verbatim(std::string(lastPathComponent(file.path)));
    fields.location = file.path;
    fields.itemClass = ItemClass::reviewFirst;
    fields.size.logical = ByteCount{file.identity.size};
    fields.size.allocated = ByteCount{file.identity.allocated};
    fields.size.fileCount = 1;
    fields.size.basis = SizeBasis::measured;
    fields.requiredPermission = Permission::none;
    // The identity seen at listing time is kept beside the path, because a path alone can come to
    // name another file.
    fields.identity = file.identity;
    fields.isRecommended = false;
    fields.discoveredAt = context.now();
    return fields;
}

// Completes the base fields for a file about which nothing was proven: hence medium confidence,
// unknown recreatability and exactly one restriction, which replaces whatever the list held. The
// fields are taken by value and moved on into the candidate.
Candidate manualReviewRow(CandidateFields fields, LocalizedMessage summary, Restriction restriction) {
    fields.priority = Priority::checkDependencies;
    fields.summary = std::move(summary);
    fields.evidence = {{archive::manualReviewEvidence(), std::nullopt, filesystemSource, Confidence::medium,
                        ruleIDs::archiveDuplicate}};
    fields.consequence = archive::manualReviewConsequence();
    fields.recreatability = {Recreatability::Unknown{}};
    fields.restrictions = {std::move(restriction)};
    return Candidate(std::move(fields));
}

}  // namespace

Candidate ArchiveDuplicateProvider::verifiedRow(const std::string& folder, const MeasuredEntry& file,
                                                const DuplicateInfo& proof, bool isLiveCloud,
                                                const ScanContext& context) {
    CandidateFields fields = fileFields(folder, file, context);
    fields.priority = Priority::reviewFirst;
    fields.summary = archive::verifiedSummary();
    // The evidence shows only the first 16 characters of the hash; the full value stays in the
    // proof stored with the row below.
    fields.evidence = {
        {archive::verifiedEvidenceSameHash(), LocalizedMessage::verbatim(proof.sha256.substr(0, 16) + "…"),
         filesystemSource, Confidence::high, ruleIDs::archiveDuplicate},
        {archive::verifiedEvidenceSurvivor(context.display(proof.survivorPath)), std::nullopt, filesystemSource,
         Confidence::high, std::nullopt}};
    // Identical bytes can still carry different metadata. All differences go into one restriction,
    // joined with "; ", and add one line of evidence.
    if (!proof.metadataDifferences.empty()) {
        fields.evidence.push_back({archive::verifiedEvidenceMetadataDifferences(), std::nullopt, filesystemSource,
                                   Confidence::high, std::nullopt});
        fields.restrictions.push_back({Restriction::ManualReview{
            archive::verifiedRestrictionMetadataDiffers(LocalizedMessage::joined(proof.metadataDifferences, "; "))}});
    }
    // Added on top of a metadata restriction, not instead of it, so a row can carry both.
    if (isLiveCloud)
        fields.restrictions.push_back({Restriction::NotDeletableHere{archive::verifiedRestrictionLiveCloud()}});
    fields.uncertainty = {archive::verifiedUncertainty()};
    fields.consequence = archive::verifiedConsequence();
    fields.recreatability = {Recreatability::NotRecreatable{archive::verifiedRecreatability()}};
    // Has to stay below the lines that add restrictions, since it judges the list as it stands. An
    // empty list passes, so a duplicate with no metadata differences outside iCloud Drive gets
    // both methods; a single blocking restriction means that neither is set.
    if (std::ranges::none_of(fields.restrictions, [](const Restriction& item) { return item.isBlocking(); })) {
        fields.availableMethods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    }
    fields.duplicate = proof;
    return Candidate(std::move(fields));
}

Candidate ArchiveDuplicateProvider::ambiguousRow(const std::string& folder, const MeasuredEntry& file,
                                                 const std::vector<LocalizedMessage>& reasons,
                                                 const ScanContext& context) {
    // The summary joins all reasons, while the restriction carries just the first: reasons A and B
    // give the summary "A B" and the restriction A. The fallback is needed because front() on an
    // empty vector is undefined.
    const LocalizedMessage first = reasons.empty() ? archive::ambiguousFallback() : reasons.front();
    return manualReviewRow(fileFields(folder, file, context), LocalizedMessage::joined(reasons, " "),
                           {Restriction::ManualReview{first}});
}

Candidate ArchiveDuplicateProvider::cloudPlaceholderRow(const std::string& folder, const MeasuredEntry& file,
                                                        const ScanContext& context) {
    return manualReviewRow(fileFields(folder, file, context), L::core::duplicates::reasonCloudPlaceholder(),
                           {Restriction::CloudPlaceholder{}});
}

Candidate ArchiveDuplicateProvider::notComparedRow(const std::string& folder, SizeMeasurement size,
                                                   const ScanContext& context) {
    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = std::string(lastPathComponent(folder));
    // An information row, not a path row: it describes the state of a folder and offers no file.
    // The folder's path after the prefix keeps the rows of two archive folders apart.
    fields.kind = {CandidateKind::Information{"archive:" + folder}};
    fields.name = archive::notComparedName();
    fields.location = folder;
    fields.itemClass = ItemClass::reviewFirst;
    fields.priority = Priority::checkDependencies;
    fields.size = std::move(size);
    // Missing destinations come first: with no roots chosen the summary asks for them even if
    // verification is off as well. It asks to turn verification on only once there are roots.
    fields.summary = context.scope.archiveDestinationRoots.empty() ? archive::notComparedSummaryChooseDestinations()
                                                                   : archive::notComparedSummaryEnableVerification();
    fields.evidence = {
        {archive::notComparedEvidence(), std::nullopt, filesystemSource, Confidence::high, ruleIDs::archiveDuplicate}};
    fields.consequence = archive::notComparedConsequence();
    fields.recreatability = {Recreatability::Unknown{}};
    fields.restrictions = {{Restriction::NotDeletableHere{archive::notComparedRestriction()}}};
    fields.requiredPermission = Permission::none;
    fields.isRecommended = false;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm
