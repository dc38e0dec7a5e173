#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/execution/ItemOutcome.h"
#include "core/execution/PlanItem.h"
#include "core/model/FileIdentity.h"
#include "core/model/RemovalPolicy.h"
#include "core/model/ReviewedContent.h"

namespace qm {

// The route to the administrator helper for items whose method is privilegedDelete, filled where
// the helper's messages are known. The helper checks the item again on its side; its answer
// becomes the item's outcome. Never throws: every failure is an outcome.
class PrivilegedRemoving {
public:
    // What one removal asks of the helper, and the live policy whose brake may stop it first.
    struct Request {
        const PlanItem& item;
        const std::string& path;
        const FileIdentity& expected;
        const ReviewedContent& reviewed;
        std::uint32_t requestingUID;
        const std::vector<std::string>& alwaysKeep;
        const std::function<RemovalPolicy()>& livePolicy;  // empty: none
    };

    virtual ~PrivilegedRemoving() = default;
    virtual ItemOutcome removePrivileged(const Request& request) = 0;
};

}  // namespace qm
