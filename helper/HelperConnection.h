#pragma once
#include <functional>
#include <memory>
#include "core/base/FileDescriptor.h"
#include "core/privileged/IdleMonitor.h"
#include "helper/ClientCheck.h"
#include "helper/HelperLimits.h"
#include "helper/HelperService.h"

namespace qm::HelperConnection {

// Serves one accepted connection to its end: a peer the client check refuses, a request not
// begun within the first bytes' time or not received whole in time, or a frame beyond its cap
// closes it without a reply; otherwise the one
// request is answered (empty bytes when the response cannot be encoded) inside a begin/end of the
// idle monitor. The user's place is freed before the client can have its whole reply, so a
// client that calls again as soon as it has it finds the place free. Never throws.
void serve(FileDescriptor connection, const std::function<void()>& freePlace, const ClientCheck& check,
           std::shared_ptr<const HelperService::Context> context, IdleMonitor& idle, const HelperLimits& limits);

}  // namespace qm::HelperConnection
