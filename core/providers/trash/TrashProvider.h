#pragma once

#include <cstdint>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"
#include "core/model/TrashEntry.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/PrivilegedInspecting.h"

namespace qm {

// The scan source "trash": what the user's Trash holds, item by item (only ever deleted for
// good), then the root user's Trash as the privileged helper lists and inspects it, or one row
// saying it needs administrator access. Each folder ends with one coverage record. Emptying the
// Trash as a whole is not offered here. Keeps nothing between scans.
class TrashProvider final : public CandidateProvider {
public:
    static constexpr const char* sourceID = "trash";
    static inline const ProviderID providerID{sourceID};
    static constexpr std::string_view rootTrashFolder = "/private/var/root/.Trash";
    // Finder's folder metadata, skipped in both folders: never an item of its own.
    static constexpr std::string_view folderMetadataName = ".DS_Store";

    // Candidates from CandidateFactory::makePathCandidate; the root Trash at its fixed path.
    TrashProvider();
    // Tests watch or fail the factory's requests and put the root Trash in a fixture.
    TrashProvider(CandidateFactory::MakeCandidate makeCandidate, std::string rootTrashPath);

    // The registry's entry for "trash".
    ProviderDescriptor descriptor() const override;
    // The user's Trash, then the root user's Trash. Throws only CancellationError; a failure in
    // either folder becomes its coverage record.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The candidate for one item the helper listed: protection decided here, size and contents as
    // the helper inspects them (or the inspection-incomplete restriction). Never throws.
    Candidate inspectRootItem(const TrashEntry& entry, PrivilegedInspecting& helper, const ScanContext& context) const;
    // The fallback of the root Trash: the row saying it needs administrator access and its
    // coverage record, or, when this process can open the folder itself, a coverage record
    // saying it was not listed.
    void reportRootTrashUnavailable(const ScanContext& context, const Emit& emit) const;
    // "uid " followed by the uid.
    static LocalizedMessage ownerUIDText(std::uint32_t uid);

private:
    void scanUserTrash(const ScanContext& context, const Emit& emit) const;
    void scanRootTrash(const ScanContext& context, const Emit& emit) const;
    LocationCoverage rootCoverage(LocationStatus status) const;

    CandidateFactory::MakeCandidate makeCandidate_;
    std::string rootTrashPath_;
};

}  // namespace qm
