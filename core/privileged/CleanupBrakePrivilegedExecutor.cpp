/*
 * Passes a request through three tests, each of which can send it straight to the inner executor:
 * its kind, the presence of a brake in the current policy, and the reason brakeMessage() finds in
 * that brake.
 */
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"

#include "core/catalog/L.h"

namespace qm {

CleanupBrakePrivilegedExecutor::CleanupBrakePrivilegedExecutor(std::shared_ptr<PrivilegedExecuting> inner,
                                                               std::optional<ProviderID> removalSource,
                                                               LivePolicy livePolicy)
    : inner_(std::move(inner)), removalSource_(std::move(removalSource)), livePolicy_(std::move(livePolicy)) {}

PrivilegedResponse CleanupBrakePrivilegedExecutor::perform(const PrivilegedRequest& request) {
    // A further request kind that changes the disk must be listed here, or it goes to the inner
    // executor without the brake being consulted.
    const bool changesDisk = std::holds_alternative<PrivilegedRequest::RemovePath>(request.value) ||
                             std::holds_alternative<PrivilegedRequest::SpotlightRebuild>(request.value);
    if (!changesDisk) return inner_->perform(request);
    const auto policy = livePolicy_();
    // No policy, or one without a brake, lets the request go ahead.
    if (!policy || !policy->cleanupBrake) return inner_->perform(request);
    if (auto message = brakeMessage(request, *policy->cleanupBrake)) {
        return {PrivilegedResponse::Rejected{message->english}};
    }
    return inner_->perform(request);
}

std::optional<LocalizedMessage> CleanupBrakePrivilegedExecutor::brakeMessage(const PrivilegedRequest& request,
                                                                             const CleanupBrake& brake) const {
    if (std::holds_alternative<PrivilegedRequest::SpotlightRebuild>(request.value)) {
        return brake.reason(ProviderID::spotlight);
    }
    // With a known source this answer is final, so the test for any paused source below does not
    // apply.
    if (removalSource_) return brake.reason(*removalSource_);
    if (brake.wholeVersion) return brake.wholeVersion;
    // A removal no source owns is refused while any source is paused, with the sources' own reason.
    if (!brake.sources.empty()) return L::cleanupBrake::sourceReason();
    return std::nullopt;
}

}  // namespace qm
