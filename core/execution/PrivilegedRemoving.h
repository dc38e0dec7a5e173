#pragma once

#include <string>
#include <vector>

#include "core/execution/ItemOutcome.h"
#include "core/execution/PlanItem.h"
#include "core/model/FileIdentity.h"
#include "core/model/ReviewedContent.h"

namespace qm {

// The route to the administrator helper for items whose method is privilegedDelete. The helper
// checks the item again on its side; its answer is the item's outcome, passed on unchanged.
class PrivilegedExecuting {
public:
    virtual ~PrivilegedExecuting() = default;
    virtual ItemOutcome removePrivileged(const PlanItem& item, const std::string& path, const FileIdentity& recorded,
                                         const ReviewedContent& reviewed,
                                         const std::vector<std::string>& alwaysKeep) = 0;
};

}  // namespace qm
