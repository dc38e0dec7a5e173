#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/PlanCleanupRules.h"
#include "core/execution/PlanKeepContext.h"
#include "core/execution/PlanPluginRules.h"
#include "core/execution/PlanRemovalPlaces.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"
#include "core/model/CleanupBrake.h"
#include "core/model/DeletionMethod.h"
#include "core/model/ReviewedContent.h"
#include "core/plugins/PluginLocations.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

// Turns the user's selection into a DeletionPlan: every selected candidate becomes an item with
// exactly one deletion method, or is refused with a reason the plan sheet shows, or is dropped
// because another item of the plan holds it. It removes, measures and inspects nothing itself: it
// checks what the scan recorded against the protection engine, the path policy, the cleanup
// brake and the plug-in and cleanup rules as they are now. A value made for one plan; it keeps
// no state between plans.
//
// Checks run per selected identifier, in the order of their text, and the first that fails
// refuses it. Containment and survivor checks then look every path up through its parent folders
// in an index of the plan's paths, so a plan costs about its size times the depth of its paths.
struct DeletionPlanner {
    // The failure of one planning check; its reason becomes the reason of a PlanRejection.
    struct Refusal {
        LocalizedMessage reason;
        bool operator==(const Refusal&) const = default;
    };

    ProtectionEngine protection;  // its profile name is recorded, its home feeds the rule checks
    DeletionMethod defaultMethod;
    std::map<CandidateID, DeletionMethod> methodOverrides{};
    std::optional<CleanupBrake> cleanupBrake{};
    std::optional<PluginLocations> pluginLocations{};  // absent: the engine's home and "/"
    std::optional<PlanKeepContext> pluginContext{};
    std::shared_ptr<const PlanPluginRules> pluginRules = std::make_shared<VerifiedPlanPluginRules>();
    std::shared_ptr<const PlanCleanupRules> cleanupRules = std::make_shared<VerifiedPlanCleanupRules>();

    // The plan of the selected identifiers among the candidates (the first candidate of an id
    // counts), made at `now`. Every problem of an item becomes a refusal; an identifier no longer
    // among the candidates is refused, not ignored. Throws json::EncodingError only when an
    // accepted item has no JSON form, as its digest cannot then be taken.
    DeletionPlan makePlan(const std::set<CandidateID>& selection, const std::vector<Candidate>& candidates,
                          Timestamp now) const;

    // The override for the candidate when it offers it, else the default method when it offers
    // that, else its first method; none when it offers none.
    std::optional<DeletionMethod> chooseMethod(const Candidate& candidate) const;

    // What removal must find again: the candidate's complete inspection, or for a single file
    // without one, the inspection of that file. Refused when something was not inspected or is
    // protected, when nothing was recorded, or when the file's data is only in the cloud.
    std::variant<ReviewedContent, Refusal> reviewedContent(const Candidate& candidate) const;

    // "Now protected: " and the reason's English text, the reason as argument.
    static LocalizedMessage nowProtectedReason(const LocalizedMessage& reason);
    // "Kept: " and the keep reason's English text and ".", the keep reason as argument.
    static LocalizedMessage keptByDawChoicesReason(const LocalizedMessage& keepReason);

private:
    // What the checks of one accepted candidate found on the way.
    struct Accepted {
        std::optional<PlanPluginRules::Target> target{};
        DeletionMethod method{};
        std::optional<ReviewedContent> reviewed{};
    };
    // What the checks of every candidate of one plan share.
    struct PlanScope {
        std::unique_ptr<const PlanPluginRules::Zones> pluginZones;
        std::function<std::optional<LocalizedMessage>(std::string_view path)> zoneRestriction;
    };
    std::optional<LocalizedMessage> refusal(const Candidate& candidate, const PlanScope& scope,
                                            Accepted& accepted) const;
    std::optional<LocalizedMessage> pathRefusal(const Candidate& candidate, const std::string& path,
                                                const PlanRemovalPlaces& places, Accepted& accepted) const;
    std::optional<LocalizedMessage> bundleRefusal(const Candidate& candidate,
                                                  const PlanPluginRules::Target& target) const;
    std::optional<LocalizedMessage> unitRefusal(const Candidate& candidate, const CleanupUnit& unit) const;
    // Fills a new item from an accepted candidate, in place: items are large.
    void fill(PlanItem& item, const Candidate& candidate, Accepted accepted) const;
};

}  // namespace qm
