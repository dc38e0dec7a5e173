#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/model/FileIdentity.h"
#include "core/rules/CleanupUnit.h"

namespace qm {

// The verified cleanup rules as plan checks ask them: their zones, their units and whether a
// unit's recorded evidence still fits. Every answer is a value; nothing here fails.
class PlanCleanupRules {
public:
    virtual ~PlanCleanupRules() = default;
    // Why a path inside or around a rule location, without being one of its units, stays (or that
    // location could not be read); none otherwise.
    virtual std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view home) const = 0;
    // zoneRestriction for many paths under one home in a row (every path of one plan), reading
    // what does not depend on the path only once. The function holds this value; make one per batch.
    virtual std::function<std::optional<LocalizedMessage>(std::string_view path)> zoneRestrictions(
        std::string_view home) const;
    // The unit the path names under the rule roots, or none.
    virtual std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const = 0;
    // Why the recorded evidence (possibly absent) no longer fits the unit and identity; none when
    // it does.
    virtual std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence,
                                                     const CleanupUnit& unit,
                                                     const std::optional<FileIdentity>& identity) const = 0;
};

// The verified cleanup rules themselves.
class VerifiedPlanCleanupRules final : public PlanCleanupRules {
public:
    std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view home) const override;
    std::function<std::optional<LocalizedMessage>(std::string_view path)> zoneRestrictions(
        std::string_view home) const override;
    std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const override;
    std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence,
                                             const CleanupUnit& unit,
                                             const std::optional<FileIdentity>& identity) const override;
};

}  // namespace qm
