// The plan sheet's actions besides confirming: switching the removal method, checking the plan
// again, and asking the programs that hold items to quit first.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/QuitStep.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"

namespace qm {

namespace {

std::string joinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

}  // namespace

void AppModel::setRemovalMethod(const DeletionPlan& plan, DeletionMethod method) {
    if (const auto notice = pausedNotice()) {
        setFlow(PlanFlow{PlanFlow::Review{plan, *notice}});
        return;
    }
    if (planWorkflow_ == PlanWorkflow::pluginCleaner) {
        if (std::holds_alternative<DeletionMethod::MoveToTrash>(method.value)) return;
        setFlow(PlanFlow{PlanFlow::Review{plan, L::model::planNotePluginsTrashOnly()}});
        return;
    }
    std::set<CandidateID> ids;
    for (const PlanItem& item : plan.items) ids.insert(item.id);
    for (const PlanRejection& rejection : plan.rejected) ids.insert(rejection.id);
    for (const PlanRejection& dropped : plan.droppedAsContained) ids.insert(dropped.id);
    const DeletionPlanner planner{
        .protection = protection(),
        .defaultMethod = std::move(method),
        .methodOverrides = {},
        .cleanupBrake = removalPolicy().cleanupBrake,
    };
    setFlow(PlanFlow{PlanFlow::Review{planner.makePlan(ids, results_.current(), services_.clock()), std::nullopt}});
}

void AppModel::checkPlanAgain(const DeletionPlan& plan) {
    if (const auto notice = pausedNotice()) {
        setFlow(PlanFlow{PlanFlow::Review{plan, *notice}});
        return;
    }
    if (planWorkflow_ == PlanWorkflow::pluginCleaner) {
        setFlow(std::nullopt);
        openPluginPlanReview();
        return;
    }
    openPlanReview(planRemovalMethod(plan));
}

void AppModel::quitAppsAndCheckAgain(const DeletionPlan& plan) {
    if (const auto notice = pausedNotice()) {
        setFlow(PlanFlow{PlanFlow::Review{plan, *notice}});
        return;
    }
    std::vector<QuitStep::OwnerPair> pairs;
    for (const PlanItem& item : plan.items) {
        if (!item.owners) continue;
        for (const ProcessOwner& owner : *item.owners) pairs.push_back({owner, item.softRestrictions});
    }
    setFlow(PlanFlow{PlanFlow::Preparing{static_cast<std::int64_t>(plan.items.size())}});
    const std::int64_t generation = ++planBuildGeneration_;
    WorkerFlow::run(
        this,
        [pairs = std::move(pairs), processes = processInspector_, requester = services_.quitRequester,
         sleep = services_.sleep] { return QuitStep::askAndWait(pairs, *processes, requester.get(), sleep); },
        [this, plan, generation](WorkOutcome<std::vector<std::string>> outcome) {
            // Whether asked or not, a program still running has its items skipped by the run.
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::quitAppsNotAsked(*failure));
            } else if (const std::vector<std::string>& names = outcome.value(); !names.empty()) {
                setAlert(L::alert::quitAppsNotQuit(joinedNames(names), static_cast<std::int64_t>(names.size())));
            }
            // The sheet was closed or another build began meanwhile: nothing is reopened.
            if (generation != planBuildGeneration_ || !flow_ ||
                !std::holds_alternative<PlanFlow::Preparing>(flow_->value)) {
                return;
            }
            // Unreadable stores by now put the plan back with their notice, as at the start.
            checkPlanAgain(plan);
        });
}

}  // namespace qm
