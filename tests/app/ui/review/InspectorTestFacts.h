/*
 * Builds an evidence line, a duplicate comparison and a cleanup-rule assessment for the
 * inspector's tests. Each function starts from a default value, sets the fields its arguments give
 * and leaves the rest at their defaults.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/CleanupRuleEvidence.h"
#include "core/model/DuplicateInfo.h"
#include "core/model/Evidence.h"

// Small values of the candidate's parts the inspector shows, made without spelling every field.
namespace qm::testing::inspector {

inline Evidence evidenceLine(LocalizedMessage title, std::optional<LocalizedMessage> detail, Confidence confidence) {
    Evidence line;
    line.title = std::move(title);
    line.detail = std::move(detail);
    line.confidence = confidence;
    return line;
}

inline DuplicateInfo duplicateOf(std::string survivor, std::string sha256, std::vector<LocalizedMessage> differences,
                                 std::uint64_t survivorSize = 0) {
    DuplicateInfo info;
    info.survivorPath = std::move(survivor);
    info.sha256 = std::move(sha256);
    info.metadataDifferences = std::move(differences);
    // The size belongs to the identity of the copy that stays, not to the candidate being shown. A
    // caller that leaves it out gets 0.
    info.survivorIdentity.size = survivorSize;
    return info;
}

inline CleanupRuleEvidence assessedAt(Timestamp at) {
    CleanupRuleEvidence evidence;
    evidence.assessedAt = at;
    return evidence;
}

}  // namespace qm::testing::inspector
