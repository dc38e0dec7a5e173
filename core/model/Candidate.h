#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/OutOfLine.h"
#include "core/base/OutOfLineOrDefault.h"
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

// The fields few candidates set, kept together in one block out of line.
struct CandidateRareFields {
    OutOfLine<LocalizedMessage> owner{};
    SharedVector<LocalizedMessage> uncertainty{};
    SharedVector<Restriction> restrictions{};
    OutOfLine<ProtectionDecision> protection{};
    OutOfLine<DuplicateInfo> duplicate{};
    OutOfLine<ContentInspection> inspection{};
    SharedVector<ExecutionPrecondition> preconditions{};
    SharedVector<ProcessOwner> owners{};
    OutOfLine<CleanupRuleEvidence> cleanupRule{};
    OutOfLine<PluginBundleEvidence> pluginBundle{};
    OutOfLine<PluginBundleSummary> pluginSummary{};

    bool operator==(const CandidateRareFields&) const = default;
};

// One item a scan source proposes for removal or only reports, with everything review, planning
// and removal need to know about it. Built through the constructor, its `id` follows its kind and
// its restrictions hold no duplicates; read from JSON, every field stays as it was written. The
// fields most candidates leave unset are read through accessors and changed through editRare().
struct Candidate {
    CandidateID id;
    ProviderID providerID{};
    InternedText group{};
    CandidateKind kind{};
    LocalizedMessage name{};
    SharedText location{};
    ItemClass itemClass = ItemClass::notInspected;
    bool isRecommended = false;
    std::optional<Priority> priority{};
    Permission requiredPermission = Permission::none;
    SizeMeasurement size{};
    LocalizedMessage summary{};
    SharedVector<Evidence> evidence{};
    LocalizedMessage consequence{};
    Recreatability recreatability{Recreatability::Unknown{}};
    SharedVector<DeletionMethod> availableMethods{};
    std::optional<FileIdentity> identity{};
    Timestamp discoveredAt{};

    Candidate() = default;
    // Sets `id` to CandidateID::forKind(kind) and passes the restrictions through uniqued(). A
    // path kind, and a location equal to it, read the end of the identifier's text.
    explicit Candidate(CandidateFields fields);

    // Every field but the identifier, as a source would state them.
    CandidateFields fields() const;

    const CandidateRareFields& rare() const { return rare_.get(); }
    // The rarely set fields to change; this candidate gets its own copy first.
    CandidateRareFields& editRare() { return rare_.edit(); }

    const OutOfLine<LocalizedMessage>& owner() const { return rare().owner; }
    const SharedVector<LocalizedMessage>& uncertainty() const { return rare().uncertainty; }
    const SharedVector<Restriction>& restrictions() const { return rare().restrictions; }
    const OutOfLine<ProtectionDecision>& protection() const { return rare().protection; }
    const OutOfLine<DuplicateInfo>& duplicate() const { return rare().duplicate; }
    const OutOfLine<ContentInspection>& inspection() const { return rare().inspection; }
    const SharedVector<ExecutionPrecondition>& preconditions() const { return rare().preconditions; }
    const SharedVector<ProcessOwner>& owners() const { return rare().owners; }
    const OutOfLine<CleanupRuleEvidence>& cleanupRule() const { return rare().cleanupRule; }
    const OutOfLine<PluginBundleEvidence>& pluginBundle() const { return rare().pluginBundle; }
    const OutOfLine<PluginBundleSummary>& pluginSummary() const { return rare().pluginSummary; }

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

private:
    OutOfLineOrDefault<CandidateRareFields> rare_;
};

namespace detail {

// A rarely set field of a candidate, read and written as if it were a member of its own.
template <class M, M CandidateRareFields::*member>
json::AccessorField<Candidate, M> rareCandidateField(std::string_view key) {
    return json::blockField<Candidate, CandidateRareFields, M, &Candidate::rare, &Candidate::editRare, member>(key);
}

}  // namespace detail

template <std::same_as<Candidate> QmJsonType>
auto qmJsonFields(std::type_identity<QmJsonType>) {
    using C = Candidate;
    using R = CandidateRareFields;
    return std::make_tuple(
        QM_JSON_FIELD(C, id), QM_JSON_FIELD(C, providerID), QM_JSON_FIELD(C, group), QM_JSON_FIELD(C, kind),
        QM_JSON_FIELD(C, name), QM_JSON_FIELD(C, location),
        detail::rareCandidateField<OutOfLine<LocalizedMessage>, &R::owner>("owner"), QM_JSON_FIELD(C, itemClass),
        QM_JSON_FIELD(C, priority), QM_JSON_FIELD(C, size), QM_JSON_FIELD(C, summary), QM_JSON_FIELD(C, evidence),
        detail::rareCandidateField<SharedVector<LocalizedMessage>, &R::uncertainty>("uncertainty"),
        QM_JSON_FIELD(C, consequence), QM_JSON_FIELD(C, recreatability),
        detail::rareCandidateField<SharedVector<Restriction>, &R::restrictions>("restrictions"),
        QM_JSON_FIELD(C, requiredPermission), QM_JSON_FIELD(C, availableMethods), QM_JSON_FIELD(C, identity),
        detail::rareCandidateField<OutOfLine<ProtectionDecision>, &R::protection>("protection"),
        detail::rareCandidateField<OutOfLine<DuplicateInfo>, &R::duplicate>("duplicate"),
        detail::rareCandidateField<OutOfLine<ContentInspection>, &R::inspection>("inspection"),
        detail::rareCandidateField<SharedVector<ExecutionPrecondition>, &R::preconditions>("preconditions"),
        detail::rareCandidateField<SharedVector<ProcessOwner>, &R::owners>("owners"), QM_JSON_FIELD(C, isRecommended),
        QM_JSON_FIELD(C, discoveredAt),
        detail::rareCandidateField<OutOfLine<CleanupRuleEvidence>, &R::cleanupRule>("cleanupRule"),
        detail::rareCandidateField<OutOfLine<PluginBundleEvidence>, &R::pluginBundle>("pluginBundle"),
        detail::rareCandidateField<OutOfLine<PluginBundleSummary>, &R::pluginSummary>("pluginSummary"));
}

}  // namespace qm
