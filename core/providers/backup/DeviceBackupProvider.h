#pragma once

#include <optional>
#include <string>

#include "core/apps/PropertyListDictionary.h"
#include "core/model/Candidate.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "deviceBackups": the local iPhone and iPad backups Finder keeps in the user's
// library, each described from its three small property lists and offered as personal data kept
// by default. It never opens the backed-up files. Without access to the backup folder it
// reports that with a coverage row and one row that cannot be removed.
class DeviceBackupProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"deviceBackups"};
    // Larger property lists count as absent: none of the keys read lives in a list this big.
    static constexpr std::uint64_t largestPropertyList = 32ULL << 20;

    // The registry's entry for "deviceBackups".
    ProviderDescriptor descriptor() const override;
    // Throws CancellationError from the checkpoint before each backup, what the candidate
    // factory throws, or a listing error that is not a FileSystemError.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The top-level dictionary of the property list `name` in the open folder; none when the
    // file is missing, no regular file, a link, too large, unreadable or not a dictionary.
    static std::optional<PropertyListDictionary> readPropertyList(int folderFD, const std::string& name);

private:
    // The path description of the backup folder at `path` below the backup root.
    static CandidateFactory::PathDescription backupDescription(const std::string& path, const std::string& root);
    // The row shown in place of the backups when their folder may not be read.
    static Candidate noAccessRow(const std::string& root, const ScanContext& context);
};

}  // namespace qm
