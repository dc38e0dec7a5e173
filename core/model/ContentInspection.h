#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/SharedVector.h"
#include "core/base/Timestamp.h"
#include "core/model/ContentRole.h"
#include "core/model/DigestText.h"
#include "core/model/FileIdentity.h"
#include "core/model/InspectionGap.h"
#include "core/model/Json.h"
#include "core/model/ProtectedMatch.h"
#include "core/model/ProtectionCategory.h"

namespace qm {

// What an inspection of an item's contents found: why it is incomplete, the protected entries and
// those to review (counts plus examples), and the digest of every inspected entry. Removal is
// refused later when the contents no longer have the digest and entry count the user reviewed.
// The lists, mostly empty, cost one pointer each, and the digest keeps no text of its own.
struct ContentInspection {
    SharedVector<InspectionGap> gaps{};  // empty when every entry was inspected
    std::int64_t protectedCount = 0;
    SharedVector<ProtectedMatch> protectedExamples{};
    std::int64_t reviewCount = 0;
    SharedVector<ProtectedMatch> reviewExamples{};
    std::int64_t entryCount = 0;  // entries folded into the digest
    DigestText digest{};          // ContentDigest::text(); left empty by a walk with gaps
    Timestamp inspectedAt{};
    ContentRole role = ContentRole::generic;
    SharedVector<ProtectionCategory> exemptions{};  // in order, each once: categories that do not count here

    // The inspection of an item that is one file: one entry with the empty relative path, a
    // cloud-items gap when the file is dataless (the digest is set all the same).
    static ContentInspection singleFile(const FileIdentity& identity, Timestamp inspectedAt);

    bool isComplete() const { return gaps.empty(); }
    // No gaps, nothing protected and a digest; review matches do not matter.
    bool isClean() const { return gaps.empty() && protectedCount == 0 && !digest.empty(); }
    // The English texts of the gaps joined with "; "; empty without gaps.
    std::string gapSummary() const;

    bool operator==(const ContentInspection&) const = default;
};
QM_JSON_RECORD(ContentInspection, gaps, protectedCount, protectedExamples, reviewCount, reviewExamples, entryCount,
               digest, inspectedAt, role, exemptions)

}  // namespace qm
