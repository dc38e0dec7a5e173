#pragma once

#include <optional>

#include "core/base/OutOfLine.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Confidence.h"
#include "core/model/EvidenceSource.h"
#include "core/model/Json.h"
#include "core/model/RuleID.h"

namespace qm {

// One reason shown for a candidate: the line, an optional explanation under it, where it comes
// from, how sure it is and the rule-catalog entry it rests on, if any.
struct Evidence {
    LocalizedMessage title;
    OutOfLine<LocalizedMessage> detail;
    EvidenceSource source;
    Confidence confidence = Confidence::low;
    std::optional<RuleID> ruleID;

    bool operator==(const Evidence&) const = default;
};
QM_JSON_RECORD(Evidence, title, detail, source, confidence, ruleID)

}  // namespace qm
