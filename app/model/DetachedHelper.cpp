/*
 * Answers without any daemon: requests, registration and removal throw a HelperClientError at
 * once, and status returns a fixed message, so a caller never waits for an answer.
 */
#include "app/model/DetachedHelper.h"

#include "core/catalog/L.h"
#include "core/privileged/HelperClientError.h"

namespace qm {

PrivilegedResponse DetachedHelper::perform(const PrivilegedRequest&) {
    throw HelperClientError(HelperClientError::ProxyUnavailable{});
}

bool DetachedHelper::registerDaemon() { throw HelperClientError(HelperClientError::NotReleaseBuild{}); }

void DetachedHelper::unregisterDaemon() { throw HelperClientError(HelperClientError::NotReleaseBuild{}); }

LocalizedMessage DetachedHelper::status() { return L::helper::statusDetached(); }

}  // namespace qm
