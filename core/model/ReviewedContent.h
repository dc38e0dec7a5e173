#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/model/ContentInspection.h"
#include "core/model/ContentRole.h"
#include "core/model/Json.h"
#include "core/model/ProtectionCategory.h"

namespace qm {

// The part of an inspection that a plan item carries from review to removal (and to the helper):
// the contents must still have this digest and entry count when they are removed.
struct ReviewedContent {
    std::string digest{};
    std::int64_t entryCount = 0;
    Timestamp inspectedAt{};
    ContentRole role = ContentRole::generic;
    std::set<ProtectionCategory> exemptions{};

    static ReviewedContent fromInspection(const ContentInspection& inspection) {
        return ReviewedContent{inspection.digest.str(),
                               inspection.entryCount,
                               inspection.inspectedAt,
                               inspection.role,
                               {inspection.exemptions.begin(), inspection.exemptions.end()}};
    }

    bool operator==(const ReviewedContent&) const = default;
};
QM_JSON_RECORD(ReviewedContent, digest, entryCount, inspectedAt, role, exemptions)

}  // namespace qm
