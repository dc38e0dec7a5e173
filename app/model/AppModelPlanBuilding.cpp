// Building a plan of the main list: opening the sheet, inspecting the selected items again on a
// worker, and planning them.
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "core/privileged/PrivilegedInspector.h"
#include "core/system/SystemProcessInspector.h"
#include "core/system/ToolRunner.h"

namespace qm {

std::function<ScanContext()> AppModel::reinspectionContext() const {
    // The context takes the model's state now; whether the helper may inspect needs the service
    // manager, so it is decided where the function runs.
    ScanContextFields fields = makeScanContext(std::make_shared<ScanControl>());
    fields.tools = std::make_shared<ToolRunner>();
    fields.processes = std::make_shared<SystemProcessInspector>();
    return [fields = std::move(fields), helper = services_.helper, policy = livePolicy()]() mutable {
        if (helper && helper->isEnabled()) {
            fields.privileged = std::make_shared<PrivilegedInspector>(
                std::make_shared<CleanupBrakePrivilegedExecutor>(helper, std::nullopt, policy));
        }
        return ScanContext(std::move(fields));
    };
}

struct AppModel::PlanBuild {
    std::set<CandidateID> ids;
    std::optional<DeletionMethod> method;
    std::int64_t generation = 0;
    // The ids in the order of their texts (a set of ids iterates in that order), and the next.
    std::vector<CandidateID> order;
    std::size_t next = 0;
    std::optional<ScanContext> context;
};

void AppModel::openPlanReview(std::optional<DeletionMethod> method) {
    if (const auto notice = pausedNotice()) {
        setAlert(*notice);
        return;
    }
    if (isPluginPlanOpen()) return;
    if (selection_.selected.empty()) return;
    setPlanWorkflow(PlanWorkflow::roomfind);
    setFlow(PlanFlow{PlanFlow::Preparing{static_cast<std::int64_t>(selection_.selected.size())}});

    auto build = std::make_shared<PlanBuild>();
    build->ids = {selection_.selected.begin(), selection_.selected.end()};
    build->order = {build->ids.begin(), build->ids.end()};
    build->method = std::move(method);
    build->generation = ++planBuildGeneration_;

    WorkerFlow::run(this, reinspectionContext(), [this, build](WorkOutcome<ScanContext> context) {
        if (auto failure = context.failure()) return dropFailedPlanBuild(build->generation, std::move(*failure));
        build->context = std::move(context.value());
        reinspectNext(build);
    });
}

void AppModel::dropFailedPlanBuild(std::int64_t generation, LocalizedMessage failure) {
    // The items checked so far are in the results, as after a build that ends.
    pruneSelection();
    if (generation != planBuildGeneration_ || !flow_ || !std::holds_alternative<PlanFlow::Preparing>(flow_->value)) {
        return;
    }
    setFlow(std::nullopt);
    setAlert(L::alert::planNotMade(failure));
}

bool AppModel::isPluginPlanOpen() const { return flow_.has_value() && planWorkflow_ == PlanWorkflow::pluginCleaner; }

bool AppModel::isCurrentPlanBuild(std::int64_t generation) const {
    return generation == planBuildGeneration_ && flow_ && std::holds_alternative<PlanFlow::Preparing>(flow_->value) &&
           planWorkflow_ == PlanWorkflow::roomfind;
}

void AppModel::reinspectNext(std::shared_ptr<PlanBuild> build) {
    // A newer build or a closed sheet makes the rest of this one pointless.
    if (!isCurrentPlanBuild(build->generation)) return;
    while (build->next < build->order.size()) {
        const CandidateID& id = build->order[build->next++];
        const auto stored = results_.candidates.find(id);
        if (stored == results_.candidates.end()) continue;  // the planner refuses it
        WorkerFlow::run(
            this,
            [candidate = stored->second, context = *build->context, reinspect = services_.reinspect] {
                return reinspect(candidate, context);
            },
            [this, build](WorkOutcome<Candidate> outcome) {
                if (auto failure = outcome.failure())
                    return dropFailedPlanBuild(build->generation, std::move(*failure));
                Candidate checked = std::move(outcome.value());
                const bool hiddenReviewOff = ScanScope::advancedReviewProviders().contains(checked.providerID) &&
                                             !settings_.scope.includeAdvancedReview;
                // A candidate a newer scan dropped meanwhile is not brought back.
                if (!hiddenReviewOff && results_.candidates.contains(checked.id)) {
                    updateResults([&checked](ScanResults& results) { results.update(checked); });
                }
                reinspectNext(build);
            });
        return;
    }
    finishPlanBuild(build);
}

void AppModel::finishPlanBuild(const std::shared_ptr<PlanBuild>& build) {
    const DeletionPlanner planner{
        .protection = protection(),
        .defaultMethod = build->method.value_or(settings_.defaultMethod),
        .methodOverrides = {},
        .cleanupBrake = removalPolicy().cleanupBrake,
    };
    // Planning looks at the disk for every item, so a large selection is planned on a worker.
    WorkerFlow::run(
        this,
        [planner, ids = build->ids, candidates = results_.current(), now = services_.clock()] {
            return planner.makePlan(ids, candidates, now);
        },
        [this, generation = build->generation](WorkOutcome<DeletionPlan> plan) {
            if (auto failure = plan.failure()) return dropFailedPlanBuild(generation, std::move(*failure));
            pruneSelection();
            if (!isCurrentPlanBuild(generation)) return;
            setFlow(PlanFlow{PlanFlow::Review{std::move(plan.value()), std::nullopt}});
        });
}

}  // namespace qm
