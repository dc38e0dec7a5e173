/*
 * Carries one rebuild request from the person's confirmation to the helper's answer. The steps run
 * in a fixed order: the helper must be there, the person must authenticate, and only then does a
 * brake gate, built for this one call, get the request to pass on. Every refusal on the way is
 * thrown, so a returned result means the helper accepted. Exceptions from the authenticator or the
 * gate pass through unchanged.
 */
#include <variant>

#include "core/catalog/L.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/SpotlightError.h"
#include "core/privileged/SpotlightService.h"

namespace qm {

namespace {

namespace spotlight = L::spotlight;

// Why the authentication outcome stops the rebuild, or none when it succeeded.
struct RefusalOf {
    // `std::visit` needs an overload for each outcome, so a new kind of outcome must get its
    // answer here before this compiles.
    std::optional<LocalizedMessage> operator()(const AuthenticationOutcome::Succeeded&) const { return std::nullopt; }
    std::optional<LocalizedMessage> operator()(const AuthenticationOutcome::Cancelled&) const {
        return spotlight::authCancelled();
    }
    std::optional<LocalizedMessage> operator()(const AuthenticationOutcome::Unavailable& outcome) const {
        return spotlight::authFailed(outcome.reason);
    }
    std::optional<LocalizedMessage> operator()(const AuthenticationOutcome::LockedOut&) const {
        return spotlight::authLockedOut();
    }
    std::optional<LocalizedMessage> operator()(const AuthenticationOutcome::Failed& outcome) const {
        return spotlight::authFailed(outcome.reason);
    }
};

}  // namespace

RebuildResult SpotlightService::requestRebuild(const RebuildConfirmation& confirmation, Authenticating& authenticator,
                                               CleanupBrakePrivilegedExecutor::LivePolicy livePolicy) const {
    // Checked before the prompt, so that nobody is asked to authenticate for a request that cannot
    // be sent.
    if (!privileged_) throw SpotlightError(SpotlightError::HelperUnavailable{});
    const auto outcome = authenticator.authenticate(spotlight::authReason(confirmation.volumeName));
    if (auto refusal = std::visit(RefusalOf{}, outcome.value)) {
        throw SpotlightError(SpotlightError::NotAuthenticated{std::move(*refusal)});
    }

    // Without a policy to ask, no brake is in force.
    if (!livePolicy) livePolicy = [] { return std::optional<RemovalPolicy>(); };
    CleanupBrakePrivilegedExecutor gate(privileged_, std::nullopt, std::move(livePolicy));
    // For the mount point "/Volumes/Work" the token is "qm-rebuild-ok:/Volumes/Work". Both values
    // come from the same confirmation, so they name the same volume.
    const auto response =
        gate.perform({PrivilegedRequest::SpotlightRebuild{confirmation.volumeMountPoint, confirmation.token()}});
    if (const auto* accepted = std::get_if<PrivilegedResponse::RebuildAccepted>(&response.value)) {
        return RebuildResult{confirmation.volumeMountPoint, true, accepted->output};
    }
    if (const auto* rejected = std::get_if<PrivilegedResponse::Rejected>(&response.value)) {
        throw SpotlightError(SpotlightError::Rejected{HelperReply::message(rejected->reason)});
    }
    // A failure reaches the caller as the same `Rejected` case as a refusal; only the reason text
    // tells them apart.
    if (const auto* failed = std::get_if<PrivilegedResponse::Failed>(&response.value)) {
        throw SpotlightError(SpotlightError::Rejected{HelperReply::message(failed->reason)});
    }
    // Any other kind of response is treated as a refusal, never as an acceptance.
    throw SpotlightError(SpotlightError::Rejected{spotlight::errorUnexpectedResponse()});
}

}  // namespace qm
