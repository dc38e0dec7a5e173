/*
 * Works out, in one pass, the values the review of a deletion plan lays out, reading the plan and
 * the model's present state and changing neither. The entry point first settles whether the plan
 * belongs to the plug-in cleaner, then hands one content object through four helpers that fill
 * separate groups of fields. The confirm button is derived last, because its enabled state reads
 * the brake reason that the last helper leaves behind. Nothing is kept between calls, so a refresh
 * recomputes the whole.
 */
#include "app/model/PlanReviewContent.h"

#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/PlanTexts.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/system/AuthenticationPolicy.h"

namespace qm {

namespace {

// Where a left-out item lies, from the home folder: its candidate's location, else the path its
// id names; empty for one that is not a path.
std::string locationOf(const AppModel& model, const PlanRejection& rejection) {
    const auto& candidates = model.results().candidates;
    if (const auto found = candidates.find(rejection.id); found != candidates.end()) {
        return abbreviatedPath(found->second.location, model.user().homeDirectory);
    }
    // An id without this prefix gives an empty location. With it, the rest is taken as the path:
    // "path:/srv/a" becomes "/srv/a" before the home folder is shortened.
    static constexpr std::string_view pathPrefix = "path:";
    const std::string& raw = rejection.id.rawValue;
    if (!raw.starts_with(pathPrefix)) return {};
    return abbreviatedPath(raw.substr(pathPrefix.size()), model.user().homeDirectory);
}

void addMethod(PlanReviewContent& content, const AppModel& model, const DeletionPlan& plan, bool pluginPlan) {
    const auto& items = plan.items;
    const bool hasPathItem =
        std::any_of(items.begin(), items.end(), [](const PlanItem& item) { return item.isPath(); });
    // One item with a choice is enough to offer it for the plan. The flag does not look at
    // pluginPlan, so it can be true while showsMethod is false.
    const bool offersChoice = std::any_of(items.begin(), items.end(), [&model](const PlanItem& item) {
        return PlanTexts::offersMethodChoice(item, model.results());
    });
    content.pluginTrashOnly = pluginPlan;
    content.showsMethod = !pluginPlan && hasPathItem;
    content.offersMethodChoice = offersChoice;
    content.showsSingleMethodNote = !pluginPlan && hasPathItem && !offersChoice;
    // Moving to the Trash stands in when the model gives no removal method for the plan.
    content.method = model.planRemovalMethod(plan).value_or(DeletionMethod{DeletionMethod::MoveToTrash{}});
}

void addLeftOut(PlanReviewContent& content, const AppModel& model, const DeletionPlan& plan, bool pluginPlan) {
    // The header counts both lists, matching the rows added below: 3 refused and 2 contained items
    // give 5.
    const std::size_t left = plan.rejected.size() + plan.droppedAsContained.size();
    content.leftOutHeader = L::plan::reviewNotIncludedHeader(static_cast<std::int64_t>(left));
    for (const auto* list : {&plan.rejected, &plan.droppedAsContained}) {
        for (const PlanRejection& rejection : *list) {
            content.leftOut.push_back({rejection.name, locationOf(model, rejection), rejection.reason});
        }
    }
    // Only refused items of a plug-in plan can set this; items dropped as contained are not
    // searched.
    content.hostRunning =
        pluginPlan && std::any_of(plan.rejected.begin(), plan.rejected.end(), [](const PlanRejection& rejection) {
            return PluginRules::isHostRunning(rejection.reason);
        });
    const std::vector<std::string> running = plan.runningProcesses();
    std::string names;
    for (const std::string& name : running) names += (names.empty() ? "" : ", ") + name;
    content.appsRunning = !running.empty();
    // The warning is filled even when no program runs, with no names and a count of 0, so
    // appsRunning decides whether it applies.
    content.appsRunningWarning = L::plan::reviewAppsRunningQuitFirst(names, static_cast<std::int64_t>(running.size()));
}

void addFacts(PlanReviewContent& content, const AppModel& model, const DeletionPlan& plan) {
    content.summary = PlanTexts::summary(plan);
    // True as soon as one item is not removed immediately; an empty plan compares 0 with 0 and
    // shows no note.
    content.showsTrashNote = PlanTexts::immediateCount(plan) < static_cast<std::int64_t>(plan.items.size());
    content.linkedOutsideNote = PlanTexts::linkedOutsideNote(plan);
    ProtectionProfile profile;
    profile.name = plan.protectionProfileName;
    content.appliedProtection = L::plan::reviewAppliedProtection(static_cast<std::int64_t>(model.exclusions().size()),
                                                                 MusicProductionProfile::displayName(profile));
    if (const auto& authenticator = model.authenticator()) {
        content.authentication = AuthenticationPolicy::explanations(authenticator->availability(), model.user().isAdmin,
                                                                    plan.needsAdministrator());
    }
}

void addBrake(PlanReviewContent& content, const AppModel& model, const DeletionPlan& plan) {
    const auto brake = model.cleanupBrake();
    bool someFree = false;
    // The loop runs on after the first reason, since a later item may still be free. Paused then
    // free gives the reason and the hint; all paused gives the reason alone. Without a brake every
    // item is free.
    for (const PlanItem& item : plan.items) {
        const auto reason = brake ? brake->reason(item.providerID) : std::nullopt;
        if (reason && !content.brakeReason) content.brakeReason = reason;
        if (!reason) someFree = true;
    }
    content.showsBrakeHint = content.brakeReason.has_value() && someFree;
}

}  // namespace

PlanReviewContent PlanReviewContent::of(const AppModel& model, const DeletionPlan& plan) {
    // Taken from the model's current workflow, not from the plan itself.
    const bool pluginPlan = model.planWorkflow() == PlanWorkflow::pluginCleaner;
    PlanReviewContent content;
    addMethod(content, model, plan, pluginPlan);
    addLeftOut(content, model, plan, pluginPlan);
    addFacts(content, model, plan);
    addBrake(content, model, plan);
    content.confirmTitle = PlanTexts::confirmTitle(plan);
    content.confirmDestructive = PlanTexts::immediateCount(plan) > 0;
    // A paused item holds the whole plan back, as does an approval still pending.
    content.confirmEnabled = !plan.isEmpty() && !content.brakeReason && !model.cleanupApprovalPending();
    return content;
}

}  // namespace qm
