#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/OutOfLine.h"
#include "core/base/SharedVector.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/CandidateID.h"
#include "core/model/CandidateKind.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/model/ContentInspection.h"
#include "core/model/DeletionMethod.h"
#include "core/model/DuplicateInfo.h"
#include "core/model/Evidence.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/FileIdentity.h"
#include "core/model/ItemClass.h"
#include "core/model/Json.h"
#include "core/model/Permission.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/PluginBundleSummary.h"
#include "core/model/Priority.h"
#include "core/model/ProcessOwner.h"
#include "core/model/ProtectionDecision.h"
#include "core/model/ProviderID.h"
#include "core/model/Recreatability.h"
#include "core/model/Restriction.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// Everything a candidate says but its identifier, as a source states it when it builds one. The
// defaults are the cautious ones: not inspected, nothing known, nothing to remove with; every
// field has one, so a source names only the fields it knows. The large records few candidates
// carry are kept out of line, so a scan of a million findings fits in memory.
struct CandidateFields {
    ProviderID providerID{};
    InternedText group{};
    CandidateKind kind{};
    LocalizedMessage name{};
    SharedText location{};
    OutOfLine<LocalizedMessage> owner{};
    ItemClass itemClass = ItemClass::notInspected;
    std::optional<Priority> priority{};
    SizeMeasurement size{};
    LocalizedMessage summary{};
    SharedVector<Evidence> evidence{};
    SharedVector<LocalizedMessage> uncertainty{};
    LocalizedMessage consequence{};
    Recreatability recreatability{Recreatability::Unknown{}};
    SharedVector<Restriction> restrictions{};
    Permission requiredPermission = Permission::none;
    SharedVector<DeletionMethod> availableMethods{};
    std::optional<FileIdentity> identity{};
    OutOfLine<ProtectionDecision> protection{};
    OutOfLine<DuplicateInfo> duplicate{};
    OutOfLine<ContentInspection> inspection{};
    SharedVector<ExecutionPrecondition> preconditions{};
    SharedVector<ProcessOwner> owners{};
    bool isRecommended = false;
    Timestamp discoveredAt{};
    OutOfLine<CleanupRuleEvidence> cleanupRule{};
    OutOfLine<PluginBundleEvidence> pluginBundle{};
    OutOfLine<PluginBundleSummary> pluginSummary{};

    bool operator==(const CandidateFields&) const = default;
};

// One item a scan source proposes for removal or only reports, with everything review, planning
// and removal need to know about it. Built through the constructor, its `id` follows its kind and
// its restrictions hold no duplicates; read from JSON, every field stays as it was written.
struct Candidate : CandidateFields {
    CandidateID id;

    Candidate() = default;
    // Sets `id` to CandidateID::forKind(kind) and passes the restrictions through uniqued(). A
    // path kind, and a location equal to it, read the end of the identifier's text.
    explicit Candidate(CandidateFields fields);

    // A new candidate built from this one's fields with another kind (so another `id`), and the
    // location and recommendation given, or else this candidate's own.
    Candidate withKind(CandidateKind newKind, std::optional<std::string> newLocation = std::nullopt,
                       std::optional<bool> recommended = std::nullopt) const;

    // Of class `protected`, or judged protected by its protection decision.
    bool isProtected() const;
    // At least one restriction of a blocking case; the payloads do not matter.
    bool hasBlockingRestriction() const;
    // May be selected for removal: a selectable class, not protected by its decision, no blocking
    // restriction and at least one deletion method.
    bool isSelectable() const;

    bool operator==(const Candidate&) const = default;
};
QM_JSON_RECORD(Candidate, id, providerID, group, kind, name, location, owner, itemClass, priority, size, summary,
               evidence, uncertainty, consequence, recreatability, restrictions, requiredPermission, availableMethods,
               identity, protection, duplicate, inspection, preconditions, owners, isRecommended, discoveredAt,
               cleanupRule, pluginBundle, pluginSummary)

}  // namespace qm
