#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/base/OutOfLine.h"
#include "core/model/ByteCount.h"
#include "core/model/CandidateID.h"
#include "core/model/CandidateKind.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/model/DeletionMethod.h"
#include "core/model/DuplicateInfo.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"
#include "core/model/Permission.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/ProcessOwner.h"
#include "core/model/ProviderID.h"
#include "core/model/Restriction.h"
#include "core/model/ReviewedContent.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// One selected candidate as it will be executed: the one method the planner chose for it and
// everything the engine checks again right before it removes the item. What only some items
// carry (the evidence records, owners, linked files, the host choices) is kept out of line, so a
// plan of many items stays small: each item is memory touched for the first time.
struct PlanItem {
    CandidateID id;
    ProviderID providerID;
    CandidateKind kind;
    LocalizedMessage name;
    std::string location;
    DeletionMethod method;
    std::optional<FileIdentity> identity{};     // the engine refuses an item that is no longer this
    std::optional<ByteCount> estimatedBytes{};  // allocated, else logical; absent when both are unknown
    OutOfLine<DuplicateInfo> duplicate{};
    std::vector<Restriction> softRestrictions{};  // the four soft cases, in the candidate's order
    Permission requiredPermission = Permission::none;
    std::optional<ReviewedContent> reviewed{};  // path items and simulator devices
    std::vector<ExecutionPrecondition> preconditions{};
    OutOfLine<std::vector<ProcessOwner>> owners{};  // absent rather than empty
    OutOfLine<CleanupRuleEvidence> cleanupRule{};
    // Only estimates read it, and it is never written: a plan read back has none.
    OutOfLine<SizeMeasurement::LinkedFiles> linkedFiles{};
    OutOfLine<PluginBundleEvidence> pluginBundle{};
    OutOfLine<std::string> pluginKeepContext{};  // fingerprint of the host choices, beside pluginBundle

    // Whether the item is a file or folder at a path (not a simulator device, an image...).
    bool isPath() const { return std::holds_alternative<CandidateKind::Path>(kind.value); }

    bool operator==(const PlanItem&) const = default;
};

// Seventeen keys: every field but linkedFiles, absent optional fields left out. Reading requires
// id, providerID, kind, name, location, method, softRestrictions, requiredPermission and
// preconditions.
json::Value qmJsonEncode(const PlanItem& item, const json::Encoder& encoder);
PlanItem qmJsonDecode(std::type_identity<PlanItem>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm

template <>
struct std::hash<qm::PlanItem> {
    std::size_t operator()(const qm::PlanItem& item) const;
};
