// Building and guarding a Plugin Cleaner plan: the selected bundles are checked again one at a
// time on a worker, written back only when no plug-in scan began meanwhile, and planned for the
// Trash alone; a plan that no longer fits the page is refused at every later step.
#include <algorithm>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/model/ProviderIDs.h"

namespace qm {

struct AppModel::PluginPlanBuild {
    std::set<CandidateID> ids;
    std::int64_t build = 0;             // of planBuildGeneration_
    std::int64_t pluginGeneration = 0;  // the plug-in scan it plans from
    // The ids in the order of their texts (a set of ids iterates in that order), and the next.
    std::vector<CandidateID> order;
    std::size_t next = 0;
    std::optional<ScanContext> context;
    std::vector<Candidate> checked;
};

void AppModel::openPluginPlanReview() {
    if (const auto notice = pausedNotice()) {
        setAlert(*notice);
        return;
    }
    if (flow_ || !services_.plugins) return;
    PluginCleanerModeling& plugins = *services_.plugins;
    if (plugins.isScanning() || plugins.selectedIds().empty()) return;
    setPlanWorkflow(PlanWorkflow::pluginCleaner);
    setFlow(PlanFlow{PlanFlow::Preparing{static_cast<std::int64_t>(plugins.selectedIds().size())}});

    auto build = std::make_shared<PluginPlanBuild>();
    build->ids = plugins.selectedIds();
    build->order = {build->ids.begin(), build->ids.end()};
    build->build = ++planBuildGeneration_;
    build->pluginGeneration = plugins.generation();
    build->context = makeScanContext(std::make_shared<ScanControl>());
    reinspectNextBundle(std::move(build));
}

bool AppModel::isCurrentPluginPlanBuild(std::int64_t build) const {
    return build == planBuildGeneration_ && flow_ && std::holds_alternative<PlanFlow::Preparing>(flow_->value) &&
           planWorkflow_ == PlanWorkflow::pluginCleaner;
}

void AppModel::reinspectNextBundle(std::shared_ptr<PluginPlanBuild> build) {
    const auto& bundles = services_.plugins->bundles();
    while (build->next < build->order.size()) {
        const auto stored = bundles.find(build->order[build->next++]);
        if (stored == bundles.end()) continue;  // the planner refuses it
        WorkerFlow::run(
            this,
            [candidate = stored->second, context = *build->context, reinspect = services_.reinspect] {
                return reinspect(candidate, context);
            },
            [this, build](WorkOutcome<Candidate> outcome) {
                // Nothing checked so far is written back: the page keeps its scan's bundles.
                if (auto failure = outcome.failure()) return dropFailedPlanBuild(build->build, std::move(*failure));
                build->checked.push_back(std::move(outcome.value()));
                reinspectNextBundle(build);
            });
        return;
    }
    finishPluginPlanBuild(*build);
}

void AppModel::finishPluginPlanBuild(PluginPlanBuild& build) {
    PluginCleanerModeling& plugins = *services_.plugins;
    // A plug-in scan began meanwhile: its results are never overwritten by an older check.
    if (plugins.generation() != build.pluginGeneration) {
        if (isCurrentPluginPlanBuild(build.build)) setFlow(std::nullopt);
        return;
    }
    plugins.applyCheckedCandidates(build.checked);
    const DeletionPlanner planner{
        .protection = protection(),
        .defaultMethod = DeletionMethod{DeletionMethod::MoveToTrash{}},
        .methodOverrides = {},
        .cleanupBrake = removalPolicy().cleanupBrake,
        .pluginLocations = services_.pluginLocations,
        .pluginContext = PlanKeepContext::from(plugins.keepContext()),
    };
    std::vector<Candidate> candidates;
    candidates.reserve(plugins.bundles().size());
    for (const auto& [id, bundle] : plugins.bundles()) candidates.push_back(bundle);
    DeletionPlan plan = planner.makePlan(build.ids, candidates, services_.clock());
    plugins.refreshSelectable();
    setPluginPlanReview(PluginPlanReview{plan.id, build.pluginGeneration});
    // A sheet closed or given another plan meanwhile is not opened again.
    if (!isCurrentPluginPlanBuild(build.build)) return;
    setFlow(PlanFlow{PlanFlow::Review{std::move(plan), std::nullopt}});
}

std::optional<LocalizedMessage> AppModel::pluginPlanProblem(const DeletionPlan& plan) const {
    const auto isPluginItem = [](const PlanItem& item) {
        return item.pluginBundle.has_value() || item.providerID == ProviderIDs::pluginCleaner;
    };
    if (std::none_of(plan.items.begin(), plan.items.end(), isPluginItem)) return std::nullopt;
    if (!services_.plugins || !pluginPlanReview_ || pluginPlanReview_->plan != plan.id ||
        pluginPlanReview_->generation != services_.plugins->generation()) {
        return L::model::planNotePluginEarlierScan();
    }
    const std::string fingerprint = services_.plugins->keepContext().fingerprint();
    for (const PlanItem& item : plan.items) {
        if (!isPluginItem(item)) continue;
        if (!item.pluginKeepContext || *item.pluginKeepContext != fingerprint) {
            return L::model::planNoteDawChoicesChanged();
        }
    }
    return std::nullopt;
}

bool AppModel::refuseStalePluginPlan(const DeletionPlan& plan) {
    auto problem = pluginPlanProblem(plan);
    if (!problem) return false;
    setFlow(PlanFlow{PlanFlow::Review{plan, std::move(problem)}});
    return true;
}

std::function<std::optional<PlanKeepContext>()> AppModel::livePluginContext(const DeletionPlan& plan) const {
    if (!services_.plugins || !pluginPlanReview_ || pluginPlanReview_->plan != plan.id) {
        return [] { return std::optional<PlanKeepContext>{}; };
    }
    return services_.plugins->livePluginContext(pluginPlanReview_->generation);
}

}  // namespace qm
