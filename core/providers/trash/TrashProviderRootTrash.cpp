/*
 * Reports the root user's Trash through the privileged helper, as one candidate per listed item
 * followed by a coverage record with the count and measured bytes. Exclusion is checked first,
 * then the helper's presence, then its listing; without a helper or a listing, control passes to
 * the fallback, which emits its own coverage. Each item joins two independent judgements:
 * protection, decided in this process from the path, and size and contents, taken from the
 * helper's answer. A failed inspection marks its item and does not end the scan.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <exception>
#include <utility>

#include "core/base/FileDescriptor.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/model/InspectionGapMessages.h"
#include "core/providers/trash/TrashProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/system/UserEnvironment.h"

// The root user's Trash: listed and inspected only by the privileged helper, read-only.
namespace qm {

namespace {

namespace trash = L::core::trash;

const std::string rootGroup = "Administrator Trash";
constexpr std::size_t reviewExampleLimit = 3;

Evidence rootEvidence(LocalizedMessage title, EvidenceSource source, std::optional<RuleID> rule,
                      std::optional<LocalizedMessage> detail = std::nullopt) {
    return Evidence{std::move(title), std::move(detail), std::move(source), Confidence::high, std::move(rule)};
}

// Uid 0 is answered without an account lookup. For other uids a failed lookup is no error: uid 501
// with no account behind it is shown as "uid 501".
LocalizedMessage ownerName(std::uint32_t uid) {
    if (uid == 0) return LocalizedMessage::verbatim("root");
    try {
        return LocalizedMessage::verbatim(UserEnvironment::identity(uid).userName);
    } catch (const std::exception&) {
        return TrashProvider::ownerUIDText(uid);
    }
}

// What the helper's inspection holds back: protected contents, gaps, items to review.
void applyHelperInspection(const ContentInspection& inspection, CandidateFields& fields) {
    if (inspection.protectedCount > 0) {
        fields.restrictions.push_back({Restriction::ContainsProtectedItems{inspection.protectedCount}});
        std::optional<LocalizedMessage> detail;
        // The count can be positive with no example supplied, so the evidence then goes without a
        // detail. Otherwise the detail is the first example's last path component and its reason,
        // joined by " — ".
        if (!inspection.protectedExamples.empty()) {
            const ProtectedMatch& example = inspection.protectedExamples.front();
            detail = LocalizedMessage::joined(
                {LocalizedMessage::verbatim(std::string(lastPathComponent(example.path))), example.reason}, " — ");
        }
        fields.evidence.push_back(rootEvidence(trash::rootItemEvidenceProtectedContent(),
                                               {EvidenceSource::ProtectionProfile{}}, std::nullopt, std::move(detail)));
    }
    if (!inspection.gaps.empty()) {
        fields.restrictions.push_back({Restriction::InspectionIncomplete{inspectionGapMessages(inspection.gaps)}});
    }
    if (inspection.reviewCount > 0) {
        std::vector<LocalizedMessage> names;
        for (const ProtectedMatch& example : inspection.reviewExamples) {
            // The restriction carries the full count while the names stop at the limit: with a
            // count of 7 and five examples, it holds 7 and the first three names.
            if (names.size() == reviewExampleLimit) break;
            names.push_back(LocalizedMessage::verbatim(std::string(lastPathComponent(example.path))));
        }
        fields.restrictions.push_back({Restriction::ContainsItemsToReview{
            inspection.reviewCount, LocalizedMessage::verbatim(LocalizedMessage::englishJoined(names, ", "))}});
    }
}

}  // namespace

void TrashProvider::scanRootTrash(const ScanContext& context, const Emit& emit) const {
    // Checked before the helper is looked at, so an excluded folder is neither listed nor reported
    // as needing administrator access.
    if (context.isExcludedFromScan(rootTrashPath_)) {
        emit({ScanEvent::Coverage{rootCoverage({LocationStatus::NotScanned{L::core::scan::coverageExcluded()}})}});
        return;
    }
    if (!context.privileged) {
        reportRootTrashUnavailable(context, emit);
        return;
    }
    std::optional<std::vector<TrashEntry>> listing;
    try {
        listing = context.privileged->listRootTrash();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // An unreachable helper reads as one that is not there; its error text is not shown.
    }
    // Only a missing listing takes the fallback. An empty one is a successful scan and ends in a
    // Scanned record with 0 items and 0 bytes.
    if (!listing) {
        reportRootTrashUnavailable(context, emit);
        return;
    }
    ByteCount measured{};
    for (const TrashEntry& entry : *listing) {
        if (lastPathComponent(entry.path) == folderMetadataName) continue;
        context.control->checkpoint();
        Candidate candidate = inspectRootItem(entry, *context.privileged, context);
        // Read before the candidate is moved into its event on the next line. An item without a
        // preferred size adds zero, so the total covers only what could be measured.
        measured += candidate.size.preferredBytes().value_or(ByteCount{});
        emit({ScanEvent::Candidate{std::move(candidate)}});
    }
    const auto count = static_cast<std::int64_t>(listing->size());
    emit({ScanEvent::Coverage{rootCoverage({LocationStatus::Scanned{count, measured}})}});
}

Candidate TrashProvider::inspectRootItem(const TrashEntry& entry, PrivilegedInspecting& helper,
                                         const ScanContext& context) const {
    // Decided from the path alone, before the helper is asked, so a failed inspection cannot lose
    // the protection or its reasons.
    const ProtectionDecision decision = context.protection.evaluate(entry.path);
    CandidateFields fields;
    fields.evidence.push_back(
        rootEvidence(trash::rootItemEvidenceHelper(), {EvidenceSource::Tool{"helper"}}, ruleIDs::rootTrash));
    // Stands unless the helper's answer replaces it below, so an uninspected item never passes for
    // one of zero bytes.
    fields.size = SizeMeasurement::unavailable();
    std::optional<PrivilegedInspecting::Answer> answer;
    try {
        answer = helper.inspect(entry.path);
    } catch (const std::exception&) {
        // Treated as a refusal below: the item is shown, marked as not inspected.
    }
    // Null both when the call threw and when the answer holds another alternative than Inspected;
    // the two cases are handled alike from here on.
    const auto* inspected = answer ? std::get_if<PrivilegedInspecting::Inspected>(&*answer) : nullptr;
    if (inspected) {
        fields.size = inspected->size;
        fields.inspection = inspected->inspection;
        applyHelperInspection(inspected->inspection, fields);
    } else {
        fields.restrictions = {{Restriction::InspectionIncomplete{trash::rootItemInspectionIncomplete()}}};
    }
    // Added after the inspection's evidence, whether or not the helper answered.
    for (const LocalizedMessage& reason : decision.reasons) {
        fields.evidence.push_back(rootEvidence(reason, {EvidenceSource::ProtectionProfile{}}, std::nullopt));
    }
    fields.providerID = providerID;
    fields.group = rootGroup;
    fields.kind = {CandidateKind::Path{entry.path}};
    fields.name = LocalizedMessage::verbatim(std::string(lastPathComponent(entry.path)));
    fields.location = entry.path;
    fields.owner = ownerName(entry.ownerUID);
    fields.itemClass = decision.isProtected ? ItemClass::protected_ : ItemClass::personalData;
    // Only an unprotected item is given a priority and a deletion method here; a protected one
    // keeps the defaults of CandidateFields for both. Deletion goes through the privileged method
    // alone.
    if (!decision.isProtected) {
        fields.priority = Priority::keepByDefault;
        fields.availableMethods = {{DeletionMethod::PrivilegedDelete{}}};
    }
    fields.summary = trash::rootItemSummary();
    fields.consequence = trash::rootItemConsequence();
    fields.recreatability = {Recreatability::NotRecreatable{trash::recreatability()}};
    fields.requiredPermission = Permission::administrator;
    // The identity comes from the helper's listing, not from a fresh look at the path, so it
    // describes the entry as it was listed.
    fields.identity = entry.identity;
    fields.protection = decision;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

void TrashProvider::reportRootTrashUnavailable(const ScanContext& context, const Emit& emit) const {
    struct stat status {};
    if (::lstat(rootTrashPath_.c_str(), &status) == 0) {
        // The open is only a probe of whether this process may read the folder; nothing is read
        // through the descriptor. With O_DIRECTORY and O_NOFOLLOW, a file or a symbolic link at
        // this path fails the probe and leads to the access row below.
        const FileDescriptor folder(::open(rootTrashPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.isOpen()) {
            // Readable here, yet listed only through the helper: say so rather than stay silent.
            emit({ScanEvent::Coverage{rootCoverage({LocationStatus::NotScanned{trash::rootTrashNotListed()}})}});
            return;
        }
    }
    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = rootGroup;
    fields.kind = {CandidateKind::Path{rootTrashPath_}};
    fields.name = trash::rootTrashName();
    fields.location = rootTrashPath_;
    fields.owner = LocalizedMessage::verbatim("root");
    fields.size = SizeMeasurement::unavailable();
    fields.summary = trash::rootTrashSummary();
    fields.evidence = {rootEvidence(trash::rootTrashEvidence(), {EvidenceSource::Filesystem{}}, ruleIDs::rootTrash)};
    fields.consequence = trash::rootTrashConsequence();
    fields.restrictions = {{Restriction::AccessRequired{Permission::administrator}}};
    fields.requiredPermission = Permission::administrator;
    fields.discoveredAt = context.now();
    // The row goes out before the coverage record, which closes the folder here as it does after a
    // full listing.
    emit({ScanEvent::Candidate{Candidate(std::move(fields))}});
    emit({ScanEvent::Coverage{rootCoverage({LocationStatus::AccessRequired{Permission::administrator}})}});
}

LocationCoverage TrashProvider::rootCoverage(LocationStatus status) const {
    return {rootTrashPath_, providerID, std::move(status), 0};
}

}  // namespace qm
