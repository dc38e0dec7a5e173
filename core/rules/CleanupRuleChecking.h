#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/ContentInspection.h"
#include "core/model/ProcessOwner.h"
#include "core/rules/CleanupUnit.h"
#include "core/rules/RuleAssessment.h"
#include "core/rules/RuleEnvironment.h"

namespace qm {

// What scans ask of the verified cleanup rules, so a scan can be tested with rules of its own.
// Every answer is a value; nothing here fails. Implementations may be called from several threads
// at once.
class CleanupRuleChecking {
public:
    virtual ~CleanupRuleChecking() = default;
    // The unit the path names, if any.
    virtual std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const = 0;
    // The programs that may be using the unit; empty when there are none.
    virtual std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID) const = 0;
    // Why ordinary removal is forbidden when the path lies inside or holds a rule location.
    virtual std::optional<LocalizedMessage> zoneRefusal(std::string_view path, std::string_view home) const = 0;
    // The rules as one scan of the home asks them, when what the disk says about them can be read
    // once at the scan's start and still give every question of the scan that same answer; none
    // when these rules are to be asked as they are.
    virtual std::shared_ptr<const CleanupRuleChecking> forScan(std::string_view /*home*/) const { return nullptr; }
    // Checks the unit against its rule; may read files and take long.
    virtual RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                  const ContentInspection& inspection, const RuleEnvironment& environment) const = 0;
};

}  // namespace qm
