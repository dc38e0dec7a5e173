#pragma once
#include "core/privileged/PrivilegedRequest.h"
#include "core/privileged/PrivilegedResponse.h"

namespace qm {

// The one way the app's parts reach the privileged helper: a request in, the helper's answer
// out. Blocks its calling thread until the answer comes; throws when the helper cannot be reached
// or does not answer. Implementations may be called from several threads at once.
class PrivilegedExecuting {
public:
    virtual ~PrivilegedExecuting() = default;
    virtual PrivilegedResponse perform(const PrivilegedRequest& request) = 0;
};

}  // namespace qm
