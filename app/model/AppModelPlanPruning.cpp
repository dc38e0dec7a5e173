// Taking the hidden-folder review out of the results and out of an open plan.
#include <algorithm>
#include <unordered_set>

#include "app/model/AppModel.h"
#include "app/model/PlanTexts.h"
#include "core/execution/DeletionPlanner.h"
#include "core/model/ScanScope.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {

namespace {

// An item counts as review when its provider is a review source or when it carries a cleanup rule,
// whatever its provider.
bool isReviewPlanItem(const PlanItem& item) {
    return ScanScope::advancedReviewProviders().contains(item.providerID) || item.cleanupRule.has_value();
}

}  // namespace

ProtectionEngine AppModel::protection() const { return protectionMaker()(exclusions_); }

// Settings and home are copied into the returned function, so it keeps the values of this moment
// and does not read the model when called later; only the exclusions come from the caller.
std::function<ProtectionEngine(const std::vector<Exclusion>&)> AppModel::protectionMaker() const {
    return [settings = settings_, home = services_.user.homeDirectory](const std::vector<Exclusion>& exclusions) {
        return ProtectionEngine(settings.applyingOverrides(MusicProductionProfile::profile(home)), exclusions, home);
    };
}

// The first item that offers a choice of method decides, then the first path item; with neither,
// nullopt leaves the default to the caller.
std::optional<DeletionMethod> AppModel::planRemovalMethod(const DeletionPlan& plan) const {
    for (const PlanItem& item : plan.items) {
        if (PlanTexts::offersMethodChoice(item, results_)) return item.method;
    }
    const auto firstPath =
        std::find_if(plan.items.begin(), plan.items.end(), [](const PlanItem& item) { return item.isPath(); });
    if (firstPath != plan.items.end()) return firstPath->method;
    return std::nullopt;
}

void AppModel::prunePlan(const LocalizedMessage& note) {
    if (advancedReviewControl_) advancedReviewControl_->cancel();
    const auto* review = flow_ ? std::get_if<PlanFlow::Review>(&flow_->value) : nullptr;
    std::optional<DeletionMethod> method;
    // Read before the results lose the review candidates, because planRemovalMethod looks items up
    // in results_.
    if (review) method = planRemovalMethod(review->plan);

    const std::set<ProviderID>& reviewSources = ScanScope::advancedReviewProviders();
    updateResults([&](ScanResults& results) {
        results.remove(std::unordered_set<ProviderID>(reviewSources.begin(), reviewSources.end()));
    });

    if (review && std::any_of(review->plan.items.begin(), review->plan.items.end(), isReviewPlanItem)) {
        // Rejected and contained ids go in too: if B is removed and C was dropped as contained in
        // B, C is weighed again on its own.
        std::set<CandidateID> ids;
        for (const PlanItem& item : review->plan.items) ids.insert(item.id);
        for (const PlanRejection& rejection : review->plan.rejected) ids.insert(rejection.id);
        for (const PlanRejection& dropped : review->plan.droppedAsContained) ids.insert(dropped.id);
        const DeletionPlanner planner{
            .protection = protection(),
            .defaultMethod = method.value_or(DeletionMethod{DeletionMethod::MoveToTrash{}}),
            .methodOverrides = {},
            .cleanupBrake = cleanupBrake(),
        };
        // The removed candidates are no longer in results_.current(), so their ids reach the
        // planner without a candidate.
        DeletionPlan rebuilt = planner.makePlan(ids, results_.current(), services_.clock());
        // This replaces the flow that review points into, so review must not be used afterwards.
        setFlow(PlanFlow{PlanFlow::Review{std::move(rebuilt), note}});
    }
    // Runs even with no plan open, since the results have shrunk either way.
    pruneSelection();
}

}  // namespace qm
