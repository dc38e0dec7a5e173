#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "core/fs/MeasurementResult.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/ContentInspection.h"
#include "core/model/LocalizedMessage.h"
#include "core/model/ProcessOwner.h"
#include "core/model/Timestamp.h"
#include "core/protection/FileUse.h"
#include "core/protection/ProcessSnapshot.h"
#include "core/protection/ProtectionEngine.h"
#include "core/protection/RunningProcess.h"

namespace qm {

// One download or cache folder that a verified cleanup rule names.
struct CleanupUnit {
    CleanupRuleKind kind = CleanupRuleKind::nodeDownload;
    std::string path;
    bool operator==(const CleanupUnit&) const = default;
};

// The inputs of one rule assessment, taken from a scan context.
struct RuleEnvironment {
    std::string home;
    std::uint32_t userID = 0;
    ProtectionEngine protection;
    ProcessSnapshot processes;
    Timestamp now{};
    std::optional<std::vector<std::string>> grantedRoots;
    // Whether the scan was cancelled; callable from any thread.
    std::function<bool()> isCancelled;
    // Whether one of the processes uses something inside the folder.
    std::function<FileUse(std::string_view folder, const std::vector<RunningProcess>& processes)> fileUse;
};

// What a rule verified of one unit, and what holds it back.
struct RuleAssessment {
    CleanupUnit unit;
    std::vector<LocalizedMessage> blockerMessages;  // why the unit may not be removed
    std::vector<LocalizedMessage> factMessages;     // what the rule verified
    std::set<std::string> settledReviewPaths;       // review verdicts the rule settled
    std::optional<CleanupRuleEvidence> evidence;    // only when no blocker remains
};

// What scans ask of the verified cleanup rules. Every answer is a value; nothing here fails.
// Implementations may be called from several threads at once.
class CleanupRuleChecking {
public:
    virtual ~CleanupRuleChecking() = default;
    // The unit the path names, if any.
    virtual std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const = 0;
    // The programs that may be using the unit; empty when there are none.
    virtual std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID) const = 0;
    // Why ordinary removal is forbidden when the path lies inside or holds a rule location.
    virtual std::optional<LocalizedMessage> zoneRefusal(std::string_view path, std::string_view home) const = 0;
    // Checks the unit against its rule; may read files and take long.
    virtual RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                  const ContentInspection& inspection, const RuleEnvironment& environment) const = 0;
};

// Knows no rule: names no unit and refuses no zone. Stands in until the verified rules exist.
class NoCleanupRules : public CleanupRuleChecking {
public:
    std::optional<CleanupUnit> unit(std::string_view, std::string_view) const override { return std::nullopt; }
    std::vector<ProcessOwner> owners(const CleanupUnit&, std::uint32_t) const override { return {}; }
    std::optional<LocalizedMessage> zoneRefusal(std::string_view, std::string_view) const override {
        return std::nullopt;
    }
    RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest&, const ContentInspection&,
                          const RuleEnvironment&) const override {
        return RuleAssessment{unit, {}, {}, {}, std::nullopt};
    }
};

}  // namespace qm
