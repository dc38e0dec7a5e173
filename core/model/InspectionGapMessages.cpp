/*
 * Asks each gap for its message and joins the results; an empty list passes joined() no parts.
 */
#include "core/model/InspectionGapMessages.h"

namespace qm {

LocalizedMessage inspectionGapMessages(const std::vector<InspectionGap>& gaps) {
    std::vector<LocalizedMessage> parts;
    parts.reserve(gaps.size());
    for (const auto& gap : gaps) parts.push_back(gap.message());
    return LocalizedMessage::joined(parts, "; ");
}

}  // namespace qm
