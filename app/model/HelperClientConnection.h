/*
 * Forwards each call to the shared HelperClient on the caller's own thread. It adds no locking,
 * caching or error handling, so whatever the client throws reaches the caller.
 */
#pragma once

#include <memory>

#include "app/model/HelperConnecting.h"
#include "core/privileged/HelperClient.h"

namespace qm {

// The real helper daemon, through the core's helper client.
class HelperClientConnection final : public HelperConnecting {
public:
    // The client must not be null, because the methods dereference it unchecked.
    explicit HelperClientConnection(std::shared_ptr<HelperClient> client) : client_(std::move(client)) {}

    PrivilegedResponse perform(const PrivilegedRequest& request) override { return client_->perform(request); }
    bool registerDaemon() override { return client_->registerDaemon(); }
    void unregisterDaemon() override { client_->unregisterDaemon(); }
    LocalizedMessage status() override { return client_->status(); }
    bool isEnabled() override { return client_->isEnabled(); }

private:
    std::shared_ptr<HelperClient> client_;
};

}  // namespace qm
