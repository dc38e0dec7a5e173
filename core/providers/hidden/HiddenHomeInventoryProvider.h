#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/Candidate.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "hiddenHomeInventory": what the hidden folders directly inside the home hold
// and how much space they take, from file information only (contents are never opened). Every
// row is information without a deletion method. Looks at nothing unless the hidden-folder
// review is on.
class HiddenHomeInventoryProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"hiddenHomeInventory"};
    // A completely measured folder becomes a row only above this allocated size (decimal 10 MB).
    static constexpr std::uint64_t sizeThreshold = 10'000'000;

    // What is known about a well-known hidden folder.
    struct Known {
        LocalizedMessage owner;
        LocalizedMessage purpose;
        LocalizedMessage impact;
        bool personal = false;  // holds the user's own data, settings or sign-ins
        // Notes on parts of the folder that other sources list or protect.
        std::vector<LocalizedMessage> listedElsewhere;
        bool operator==(const Known&) const = default;
    };

    // The registry's entry for "hiddenHomeInventory".
    ProviderDescriptor descriptor() const override;
    // Lists the home once and, in listing order, reports each dot-named entry: a record for the
    // Trash, links and folders it does not measure, and for each measured folder its record and,
    // when it is large or not completely measured, a row. Throws CancellationError from the
    // checkpoint before each folder or from its walk, what a walk throws, and a listing error of
    // the home other than a denial.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The eighteen well-known hidden folders by exact name, built once.
    static const std::map<std::string, Known, std::less<>>& knownFolders();
    // The information row of one measured folder; `name` is the last component of its path and
    // `completelyMeasured` says the walk measured everything and reported no gap.
    static Candidate makeCandidate(const ScanContext& context, const std::string& name, const MeasuredEntry& entry,
                                   const MeasurementResult& result, bool completelyMeasured);
    // Whether a measured folder becomes a row: when it was not completely measured, or its
    // allocated size is above sizeThreshold.
    static bool becomesRow(const MeasurementResult& result);
    // Measured with the basis `measured` and without a gap.
    static bool isCompletelyMeasured(const MeasurementResult& result);
    // "Protected — <reason>".
    static LocalizedMessage protectedRestriction(const LocalizedMessage& reason);

private:
    // Measures one hidden folder and reports it; nothing when it has gone since the listing.
    static void measureFolder(const ScanContext& context, const std::string& name, const MeasuredEntry& entry,
                              const Emit& emit);
};

}  // namespace qm
