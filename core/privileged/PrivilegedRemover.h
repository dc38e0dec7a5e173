#pragma once

#include <memory>

#include "core/execution/PrivilegedRemoving.h"
#include "core/privileged/PrivilegedExecuting.h"
#include "core/privileged/PrivilegedResponse.h"

namespace qm {

// The engine's side of a privileged removal: one removePath request for the item, sent through a
// cleanup-brake wrapper made for that request alone, and the helper's answer as the item's
// outcome. The app touches no file here. Holds the executor that reaches the helper; any thread.
class PrivilegedRemover final : public PrivilegedRemoving {
public:
    explicit PrivilegedRemover(std::shared_ptr<PrivilegedExecuting> helper);

    // Never throws: an executor that throws (no connection, no answer) gives `failed`.
    ItemOutcome removePrivileged(const Request& request) override;

    // The outcome of the helper's answer to a removal.
    static ItemOutcome outcome(const PrivilegedResponse& response);

private:
    std::shared_ptr<PrivilegedExecuting> helper_;
};

}  // namespace qm
