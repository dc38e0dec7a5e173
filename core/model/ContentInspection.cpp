/*
 * Builds the inspection of a lone file directly, with no walk, and joins an inspection's gaps into
 * one English line.
 */
#include "core/model/ContentInspection.h"

#include "core/model/ContentDigest.h"

namespace qm {

ContentInspection ContentInspection::singleFile(const FileIdentity& identity, Timestamp inspectedAt) {
    ContentDigest digest;
    digest.add("", identity);
    ContentInspection inspection;
    // The gap alone makes isClean() false for a dataless file, although its digest is set and
    // nothing protected was counted.
    if (identity.isDataless()) inspection.gaps.push_back(InspectionGap{InspectionGap::CloudItems{1}});
    inspection.entryCount = 1;
    inspection.digest = digest;
    inspection.inspectedAt = inspectedAt;
    inspection.role = ContentRole::generic;
    return inspection;
}

std::string ContentInspection::gapSummary() const {
    std::vector<LocalizedMessage> messages;
    messages.reserve(gaps.size());
    for (const auto& gap : gaps) messages.push_back(gap.message());
    return LocalizedMessage::englishJoined(messages, "; ");
}

}  // namespace qm
