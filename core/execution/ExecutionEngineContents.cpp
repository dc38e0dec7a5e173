#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/execution/ExecutionEngine.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/model/ContentDigest.h"

namespace qm {

namespace {

// The locations the walk does not enter: the given ones, or the home's cloud folders, without
// those that hold the item or that are the item.
std::vector<std::string> locationsNotEntered(const std::string& path,
                                             const std::optional<std::vector<std::string>>& given,
                                             const std::string& home) {
    const auto locations =
        given.value_or(std::vector<std::string>{home + "/Library/Mobile Documents", home + "/Library/CloudStorage"});
    const auto item = PathPolicy::normalized(path).value_or(path);
    std::vector<std::string> kept;
    for (const auto& location : locations) {
        const auto normal = PathPolicy::normalized(location);
        // A location is dropped when it is the item or holds it, or the walk would skip the very
        // thing to be measured: for an item /Users/a/Library/CloudStorage/x, CloudStorage goes and
        // Mobile Documents stays. The root needs its own test, since "/" plus "/" gives "//",
        // which a normal path does not start with.
        if (!normal || *normal == "/" || *normal == item || item.starts_with(*normal + "/")) continue;
        kept.push_back(foldingDataVolume(*normal));
    }
    return kept;
}

// Whether the walk found the contents reviewed. A file linked from an item this run removed
// before has fewer links now: its digest is taken with those links counted back, so only a fall
// by others' unlinks, or a rise, tells.
bool matchesReview(const MeasurementResult& result, const ReviewedContent& reviewed, const RemovedLinks& unlinked) {
    const ContentInspection& inspection = result.inspection;
    if (inspection.entryCount != reviewed.entryCount) return false;
    if (inspection.digest.str() == reviewed.digest) return true;
    if (unlinked.empty() || !result.manifest) return false;
    ContentDigest digest;
    for (const auto& [relative, identity] : *result.manifest) digest.add(relative, unlinked.beforeRemovals(identity));
    return digest.text() == reviewed.digest;
}

}  // namespace

ExecutionEngine::Verification ExecutionEngine::verifyContents(const std::string& path, const ReviewedContent& reviewed,
                                                              const ExecutionOptions& options,
                                                              bool keepsManifest) const {
    const auto refused = [](LocalizedMessage reason) { return Verification{Verification::Refused{std::move(reason)}}; };
    // The walk must not meet a staging folder this run's removals keep inside the item.
    if (runRemovals_ != nullptr) runRemovals_->closeWithin(path);
    const bool recordsManifest = keepsManifest || !unlinked_.empty();
    try {
        auto policy = std::make_shared<DescendantPolicy>(
            services_.protection.descendantPolicy(path, reviewed.role, reviewed.exemptions));
        const DirectoryMeasurer measurer;
        auto result = measurer.measure(path, options.verification, nullptr, std::move(policy),
                                       locationsNotEntered(path, options.excludedPaths, services_.user.homeDirectory),
                                       recordsManifest);
        const auto& inspection = result.inspection;
        if (!inspection.gaps.empty()) {
            std::vector<LocalizedMessage> gaps;
            for (const auto& gap : inspection.gaps) gaps.push_back(gap.message());
            return refused(L::exec::reasonReinspectIncomplete(LocalizedMessage::joined(gaps, "; ")));
        }
        if (inspection.protectedCount > 0) {
            if (inspection.protectedExamples.empty()) {
                return refused(L::exec::reasonNowContainsProtected(inspection.protectedCount));
            }
            const auto& example = inspection.protectedExamples.front();
            return refused(L::exec::reasonNowContainsProtectedExample(
                inspection.protectedCount, std::string(lastPathComponent(example.path)), example.reason));
        }
        if (!matchesReview(result, reviewed, unlinked_)) {
            return refused(L::exec::reasonContentsChanged(reviewed.entryCount, inspection.entryCount));
        }
        if (!recordsManifest) return Verification{Verification::Verified{{}, inspection}};
        if (!result.manifest) return refused(L::exec::reasonManifestMissing());
        return Verification{Verification::Verified{std::move(*result.manifest), inspection}};
    } catch (const CancellationError&) {
        return refused(L::exec::reasonVerificationCancelled());
    } catch (const std::exception& error) {
        return refused(L::exec::reasonReinspectionFailed(errorMessage(error)));
    }
}

}  // namespace qm
