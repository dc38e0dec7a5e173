#pragma once
#include <functional>
#include <memory>
#include <optional>
#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupBrake.h"
#include "core/model/ProviderID.h"
#include "core/model/RemovalPolicy.h"
#include "core/privileged/PrivilegedExecuting.h"

namespace qm {

// Stops the two privileged requests that change the disk, a removal and a Spotlight index rebuild,
// while the cleanup brake in force pauses them: such a request is answered `rejected` with the
// brake's English reason and never reaches the helper. Requests that only read pass through
// untouched. The brake is read anew for every removal or rebuild, so one that arrives during a run
// stops the privileged steps that follow. Immutable; may be used from any thread.
class CleanupBrakePrivilegedExecutor final : public PrivilegedExecuting {
public:
    // The removal policy in force now, or none; callable from any thread.
    using LivePolicy = std::function<std::optional<RemovalPolicy>()>;

    // `removalSource` is the scan source whose items this wrapper's removals belong to, if known.
    CleanupBrakePrivilegedExecutor(std::shared_ptr<PrivilegedExecuting> inner, std::optional<ProviderID> removalSource,
                                   LivePolicy livePolicy);

    // Throws only what the wrapped executor throws.
    PrivilegedResponse perform(const PrivilegedRequest& request) override;

    // The message that stops the request under the brake, or none. The whole-version reason wins;
    // a rebuild is braked as the source "spotlight"; a removal of an unknown source stops as soon as
    // any source is braked.
    std::optional<LocalizedMessage> brakeMessage(const PrivilegedRequest& request, const CleanupBrake& brake) const;

private:
    std::shared_ptr<PrivilegedExecuting> inner_;
    std::optional<ProviderID> removalSource_;
    LivePolicy livePolicy_;
};

}  // namespace qm
