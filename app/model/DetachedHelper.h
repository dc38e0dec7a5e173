#pragma once

#include "app/model/HelperConnecting.h"

namespace qm {

// The helper of a model made for a substitute home: it is never contacted, since the root daemon
// would act on the real system on behalf of a fixture. Requests fail as if no helper answered;
// registering or removing the daemon is refused as it is for a build that is not the release.
class DetachedHelper final : public HelperConnecting {
public:
    // Throws HelperClientError::ProxyUnavailable.
    PrivilegedResponse perform(const PrivilegedRequest& request) override;
    // Throw HelperClientError::NotReleaseBuild.
    bool registerDaemon() override;
    void unregisterDaemon() override;
    // Says the helper is not used in this run.
    LocalizedMessage status() override;
    // False: nothing is ever sent.
    bool isEnabled() override { return false; }
    bool isDetached() const override { return true; }
};

}  // namespace qm
