#include "core/privileged/CleanupBrakePrivilegedExecutor.h"

namespace qm {

CleanupBrakePrivilegedExecutor::CleanupBrakePrivilegedExecutor(std::shared_ptr<PrivilegedExecuting> inner,
                                                               std::optional<ProviderID> removalSource,
                                                               LivePolicy livePolicy)
    : inner_(std::move(inner)), removalSource_(std::move(removalSource)), livePolicy_(std::move(livePolicy)) {}

PrivilegedResponse CleanupBrakePrivilegedExecutor::perform(const PrivilegedRequest& request) {
    const bool changesDisk = std::holds_alternative<PrivilegedRequest::RemovePath>(request.value) ||
                             std::holds_alternative<PrivilegedRequest::SpotlightRebuild>(request.value);
    if (!changesDisk) return inner_->perform(request);
    const auto policy = livePolicy_();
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
    if (removalSource_) return brake.reason(*removalSource_);
    if (brake.wholeVersion) return brake.wholeVersion;
    if (!brake.sources.empty()) {
        return LocalizedMessage::verbatim("Cleaning is paused until this item's source can be checked.");
    }
    return std::nullopt;
}

}  // namespace qm
