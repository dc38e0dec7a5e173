/*
 * Lists the user's Trash, offers its items for permanent deletion and then hands over to the scan
 * of the root Trash. Each item is described, measured by the candidate factory and emitted at
 * once, and one coverage row for the folder closes the user's part. Errors there become that row's
 * status, so they do not keep the root Trash from being scanned. Cancellation is the exception and
 * ends the whole scan.
 */
#include "core/providers/trash/TrashProvider.h"

#include <exception>
#include <utility>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace trash = L::core::trash;

CandidateFactory::PathDescription userTrashItem(const std::string& path) {
    CandidateFactory::PathDescription description;
    description.provider = TrashProvider::providerID;
    description.group = "Your Trash";
    description.path = path;
    description.name = LocalizedMessage::verbatim(std::string(lastPathComponent(path)));
    description.owner = trash::sourceTitle();
    description.itemClass = ItemClass::personalData;
    description.priority = Priority::keepByDefault;
    description.summary = trash::itemSummary();
    description.consequence = trash::itemConsequence();
    description.recreatability = {Recreatability::NotRecreatable{trash::recreatability()}};
    description.evidence = {Evidence{
        trash::itemEvidence(), std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high, ruleIDs::trashItem}};
    // Permanent deletion is the one method offered, since the item is already in the Trash.
    description.methods = {{DeletionMethod::PermanentDelete{}}};
    return description;
}

// Only a missing folder is "not present": any other failure, the factory's included, must not
// read as an empty Trash.
LocationStatus failureStatus(const std::exception& error, bool whileListing) {
    if (const auto* fileError = dynamic_cast<const FileSystemError*>(&error)) {
        // Checked before the phase is considered: a refusal asks for Full Disk Access whether it
        // came from the listing or from an item.
        if (fileError->isAccessDenied()) return {LocationStatus::AccessRequired{Permission::fullDiskAccess}};
        // After the listing, "not found" can mean that a single item vanished while it was being
        // measured. The folder itself was there, so this falls through to "not scanned".
        if (whileListing && std::holds_alternative<FileSystemError::NotFound>(fileError->value())) {
            return {LocationStatus::NotPresent{}};
        }
    }
    return {LocationStatus::NotScanned{LocalizedMessage::describing(error)}};
}

}  // namespace

// The normal setup. The other constructor lets a caller put in its own factory and root folder.
TrashProvider::TrashProvider() : TrashProvider(CandidateFactory::makePathCandidate, std::string(rootTrashFolder)) {}

TrashProvider::TrashProvider(CandidateFactory::MakeCandidate makeCandidate, std::string rootTrashPath)
    : makeCandidate_(std::move(makeCandidate)), rootTrashPath_(std::move(rootTrashPath)) {}

ProviderDescriptor TrashProvider::descriptor() const { return ProviderRegistry::descriptor(providerID).value(); }

void TrashProvider::scan(const ScanContext& context, const Emit& emit) const {
    scanUserTrash(context, emit);
    scanRootTrash(context, emit);
}

void TrashProvider::scanUserTrash(const ScanContext& context, const Emit& emit) const {
    const std::string folder = context.user.homeDirectory + "/.Trash";
    // A Trash inside a place the user chose not to scan is never entered.
    if (context.isExcludedFromScan(folder)) {
        emitNotScanned(emit, providerID, folder, L::core::scan::coverageExcluded());
        return;
    }
    // Declared outside the try block so that the handler can tell a failed listing from a failure
    // on an item.
    bool listing = true;
    try {
        const std::vector<MeasuredEntry> entries = listDirectory(folder);
        listing = false;
        // The coverage counts the bytes its items were measured at, as the review shows them.
        ByteCount measured{};
        for (const MeasuredEntry& entry : entries) {
            context.control->checkpoint();
            // The folder's metadata file is not offered as an item, though it remains in the count
            // below: three entries with it among them give at most two candidates and a count of
            // 3.
            if (lastPathComponent(entry.path) == folderMetadataName) continue;
            if (auto candidate = makeCandidate_(userTrashItem(entry.path), context)) {
                // Read before the candidate is moved into the event on the next line. An item
                // without a known size adds nothing.
                measured += candidate->size.preferredBytes().value_or(ByteCount{});
                emit({ScanEvent::Candidate{std::move(*candidate)}});
            }
        }
        const auto count = static_cast<std::int64_t>(entries.size());
        emit({ScanEvent::Coverage{{folder, providerID, {LocationStatus::Scanned{count, measured}}, 0}}});
    } catch (const CancellationError&) {
        // Must stay ahead of the general handler, which would report a cancelled scan as a folder
        // that could not be scanned and let the root Trash scan start.
        throw;
    } catch (const std::exception& error) {
        // Items emitted before the failure stay emitted, but this row replaces the "scanned" one,
        // so their count and bytes are not reported.
        emit({ScanEvent::Coverage{{folder, providerID, failureStatus(error, listing), 0}}});
    }
}

LocalizedMessage TrashProvider::ownerUIDText(std::uint32_t uid) { return trash::rootItemOwnerUid(std::to_string(uid)); }

}  // namespace qm
