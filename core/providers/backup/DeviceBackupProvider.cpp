/*
 * Finds the iPhone and iPad backups in the user's MobileSync folder and emits a candidate for each
 * directory that CandidateFactory accepts. scan lists the root, has backupDescription turn a
 * folder's property lists into texts and evidence, and adds up the measured sizes for the closing
 * coverage event. A root that is excluded, missing, denied or unreadable ends the scan early with
 * a status saying so; a denied one also gets the row from noAccessRow. Unreadable lists inside one
 * backup do not stop the scan, because fallback values take their place.
 */
#include "core/providers/backup/DeviceBackupProvider.h"

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/SmallFile.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace backup = L::core::deviceBackup;
// Shared by the backup rows and the no-access row, so both carry the same group.
const std::string backupGroup = "iPhone & iPad backups";

}  // namespace

// Needs a registry entry for providerID, since value() throws without one.
ProviderDescriptor DeviceBackupProvider::descriptor() const { return ProviderRegistry::descriptor(providerID).value(); }

void DeviceBackupProvider::scan(const ScanContext& context, const Emit& emit) const {
    const std::string root = context.user.homeDirectory + "/Library/Application Support/MobileSync/Backup";
    // Backups inside a place the user chose not to scan are never read.
    if (context.isExcludedFromScan(root)) {
        emitNotScanned(emit, providerID, root, L::core::scan::coverageExcluded());
        return;
    }
    std::vector<MeasuredEntry> entries;
    try {
        // The try block covers the listing alone, so an error from the loop below reaches the
        // caller and is not reported as an unreadable root.
        entries = listDirectory(root);
    } catch (const FileSystemError& error) {
        // A missing folder is normal when no device was ever backed up here, so it gets a status
        // but no row.
        if (std::holds_alternative<FileSystemError::NotFound>(error.value())) {
            emitCoverage(emit, providerID, root, {LocationStatus::NotPresent{}});
        } else if (error.isAccessDenied()) {
            emitCoverage(emit, providerID, root, {LocationStatus::AccessRequired{Permission::fullDiskAccess}});
            emit(ScanEvent{ScanEvent::Candidate{noAccessRow(root, context)}});
        } else {
            // Said rather than left silent, so an unreadable folder never reads as "no backups".
            emitCoverage(emit, providerID, root,
                         {LocationStatus::NotScanned{backup::coverageUnreadable(error.message())}});
        }
        return;
    }
    // The coverage counts the bytes the backups were measured at, as the review shows them.
    ByteCount measured{};
    for (const MeasuredEntry& entry : entries) {
        // Loose files get no row, yet the coverage count below includes them: three backup folders
        // and one file give 4.
        if (entry.identity.fileType != FileType::directory) continue;
        // A cancelled scan stops here, before the next folder is handled; rows already emitted
        // stay, but the closing coverage event is not sent.
        context.control->checkpoint();
        if (auto candidate = CandidateFactory::makePathCandidate(backupDescription(entry.path, root), context)) {
            // Read before the candidate is moved into the event. An unknown size adds nothing to
            // the total.
            measured += candidate->size.preferredBytes().value_or(ByteCount{});
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
    emitCoverage(emit, providerID, root,
                 {LocationStatus::Scanned{static_cast<std::int64_t>(entries.size()), measured}});
}

// Reads by name relative to the open folder, with largestPropertyList as the size limit. When no
// bytes come back the result is none, which the caller treats like a missing list.
std::optional<PropertyListDictionary> DeviceBackupProvider::readPropertyList(int folderFD, const std::string& name) {
    const auto bytes = readSmallFile(folderFD, name, largestPropertyList);
    if (!bytes) return std::nullopt;
    return PropertyListDictionary::parse(*bytes);
}

CandidateFactory::PathDescription DeviceBackupProvider::backupDescription(const std::string& path,
                                                                          const std::string& root) {
    std::optional<PropertyListDictionary> info;
    std::optional<PropertyListDictionary> manifest;
    std::optional<PropertyListDictionary> status;
    try {
        // Reached from the root without following a link, so the lists read are this folder's own.
        const FileDescriptor folder = openFolderChain(path, root);
        // The reads share one try block: if the second throws, the first list is kept and the
        // third is not tried.
        info = readPropertyList(folder.get(), "Info.plist");
        manifest = readPropertyList(folder.get(), "Manifest.plist");
        status = readPropertyList(folder.get(), "Status.plist");
    } catch (const FileSystemError&) {
        // Unreadable: every value falls back as for missing lists.
    }
    // A missing list and a missing key both give none, so each use below needs just one fallback.
    const auto infoText = [&info](const char* key) { return info ? info->text(key) : std::nullopt; };
    // Without Info.plist the row shows the folder's own name, an unknown device and the version
    // "?".
    const std::string deviceName = infoText("Device Name").value_or(std::string(lastPathComponent(path)));
    const std::optional<std::string> product = infoText("Product Type");
    const LocalizedMessage productType = product ? LocalizedMessage::verbatim(*product) : backup::unknownDevice();
    const std::string version = infoText("Product Version").value_or("?");
    // The date in Status.plist wins; Info.plist is asked when that list or its date is missing.
    // With neither, the date evidence is left out.
    std::optional<Timestamp> date = status ? status->date("Date") : std::nullopt;
    if (!date && info) date = info->date("Last Backup Date");
    const bool encrypted = manifest && manifest->boolean("IsEncrypted").value_or(false);
    const std::optional<std::string> state = status ? status->text("SnapshotState") : std::nullopt;
    const LocalizedMessage snapshotState =
        state ? LocalizedMessage::verbatim(*state) : backup::evidenceSnapshotStateUnknown();

    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};
    std::vector<Evidence> evidence{{backup::evidenceDevice(deviceName, productType, version), std::nullopt, filesystem,
                                    Confidence::high, ruleIDs::deviceBackup}};
    if (date) {
        evidence.push_back(
            {backup::evidenceLastBackup(MessageDate{*date, DateStyle::abbreviated, TimeStyle::shortened}), std::nullopt,
             filesystem, Confidence::high, std::nullopt});
    }
    evidence.push_back({encrypted ? backup::evidenceEncrypted() : backup::evidenceUnencrypted(), std::nullopt,
                        filesystem, Confidence::high, std::nullopt});
    // The state is shown as the list spells it and rated medium, below the high confidence of the
    // other entries.
    evidence.push_back({backup::evidenceSnapshotState(snapshotState), backup::evidenceMetadataOnly(), filesystem,
                        Confidence::medium, std::nullopt});

    // No size is set here: it first appears on the candidate that makePathCandidate returns, which
    // is where scan reads it.
    CandidateFactory::PathDescription description;
    description.provider = providerID;
    description.group = backupGroup;
    description.path = path;
    description.name = backup::backupName(deviceName);
    description.owner = backup::ownerFinder();
    description.itemClass = ItemClass::personalData;
    description.priority = Priority::keepByDefault;
    description.summary = backup::backupSummary();
    description.consequence = backup::backupConsequence();
    description.recreatability = {Recreatability::NotRecreatable{backup::backupRecreatability()}};
    description.evidence = std::move(evidence);
    description.requiredPermission = Permission::fullDiskAccess;
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    description.contentRole = ContentRole::generic;
    return description;
}

// Filled in directly rather than through backupDescription, because a denied root could not even
// be listed. No deletion method is set, and the restriction names the access that is needed.
Candidate DeviceBackupProvider::noAccessRow(const std::string& root, const ScanContext& context) {
    CandidateFields fields;
    fields.providerID = providerID;
    fields.group = backupGroup;
    fields.kind = {CandidateKind::Path{root}};
    fields.name = backup::sourceTitle();
    fields.location = root;
    fields.owner = backup::ownerFinderOrITunes();
    fields.itemClass = ItemClass::notInspected;
    // Unavailable rather than zero, so the row does not read as an empty backup folder.
    fields.size = SizeMeasurement::unavailable();
    fields.summary = backup::noAccessSummary();
    fields.evidence = {{backup::noAccessEvidence(),
                        std::nullopt,
                        {EvidenceSource::Filesystem{}},
                        Confidence::high,
                        ruleIDs::deviceBackup}};
    fields.consequence = backup::noAccessConsequence();
    fields.recreatability = {Recreatability::NotRecreatable{backup::noAccessRecreatability()}};
    fields.restrictions = {{Restriction::AccessRequired{Permission::fullDiskAccess}}};
    fields.requiredPermission = Permission::fullDiskAccess;
    fields.isRecommended = false;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm
