#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// An entry (or an archive holding such entries) that a protection or review rule matched.
struct ProtectedMatch {
    std::string path{};  // the entry's full path, or the archive's
    std::string ruleID{};
    LocalizedMessage reason{};

    bool operator==(const ProtectedMatch&) const = default;
};
QM_JSON_RECORD(ProtectedMatch, path, ruleID, reason)

}  // namespace qm
