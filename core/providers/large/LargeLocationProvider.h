#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/Candidate.h"
#include "core/model/ProtectionDecision.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "largeLocations": where the space of the disk goes. It measures every folder
// directly below the home, "/Users/Shared" and, when the scope asks, four system roots, one at a
// time, reports each one's coverage, and then the largest as information rows that carry no
// deletion method. With root coverage on it names the system folders at the top of the disk it
// does not measure. Runs no tool and reads nothing but file information and the protection engine.
class LargeLocationProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"largeLocations"};
    static constexpr std::array<std::string_view, 4> systemRoots{"/Library", "/Applications", "/opt", "/private/var"};
    static constexpr std::array<std::string_view, 16> systemNames{
        "System", "Volumes", "dev",  "private", "Users", "Library", "Applications", "opt",
        "cores",  "bin",     "sbin", "usr",     "etc",   "var",     "tmp",          "home"};
    // The top-level folders the measured roots lie under: passed over at "/" without a record.
    static constexpr std::array<std::string_view, 5> silentSystemNames{"Users", "Library", "Applications", "opt",
                                                                       "private"};

    // One measured folder: its path as listed and its measurement.
    using Measured = std::pair<std::string, MeasurementResult>;

    // How many measured folders, the largest first, become rows (the registry's instance: 30).
    explicit LargeLocationProvider(std::int64_t topCount);

    std::int64_t topCount() const { return topCount_; }

    // The registry's entry for "largeLocations".
    ProviderDescriptor descriptor() const override;
    // All coverage records first, root by root in list order, each folder's right after its
    // measurement; then the rows, largest first. Throws CancellationError from the checkpoint
    // before each folder or from a walk, and any error of a measurement; then no row is sent.
    void scan(const ScanContext& context, const Emit& emit) const override;
    // Measures, in the scan's order, the folders the scan will measure, shared with it through the
    // context's plain measurements: the walks of a large home begin with the scan, not at this
    // source's turn.
    Preparation preparation() const override;

    // The roots in order: the home, "/Users/Shared", the system roots with a deep scan or the
    // system library included, "/" with root coverage.
    static std::vector<std::string> roots(const ScanContext& context);
    // The measured folders sorted by allocated size, the largest first, stably (absent counts as
    // 0), cut to `count`.
    static std::vector<Measured> sortLargestFirst(std::vector<Measured> measured, std::int64_t count);
    // Whether `first` has a present allocated size greater than `second`'s (absent is 0).
    static bool largerFirst(const Measured& first, const Measured& second);
    // The information row of one measured folder.
    static Candidate makeRow(const ScanContext& context, const Measured& measured);
    // "Large and protected: <reason>".
    static LocalizedMessage protectedSummary(const LocalizedMessage& reason);

private:
    // Lists one root and measures its folders (or names the system folders of "/"), appending
    // each measurement.
    static void scanRoot(const std::string& root, const ScanContext& context, const Emit& emit,
                         std::vector<Measured>& measured);
    // Whether the listed entry of a root other than "/" is a folder the source measures.
    static bool isMeasured(const MeasuredEntry& entry, const ScanContext& context);

    std::int64_t topCount_;
};

}  // namespace qm
