// Confirming a plan under review: the plan checks, the cleanup brake's refresh and the one user
// check, each wait on a worker and the plan looked at again after it.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// An item of the hidden-folder review: of one of its sources, or carrying cleanup-rule evidence.
bool isHiddenReviewItem(const PlanItem& item) {
    return ScanScope::advancedReviewProviders().contains(item.providerID) || item.cleanupRule.has_value();
}

// The note a user check that did not succeed leaves on the plan.
struct AuthenticationNote {
    LocalizedMessage operator()(const AuthenticationOutcome::Succeeded&) const { return {}; }
    LocalizedMessage operator()(const AuthenticationOutcome::Cancelled&) const { return L::model::authCancelled(); }
    LocalizedMessage operator()(const AuthenticationOutcome::LockedOut&) const { return L::model::authLockedOut(); }
    LocalizedMessage operator()(const AuthenticationOutcome::Failed& failed) const {
        return L::model::authFailed(failed.reason);
    }
    LocalizedMessage operator()(const AuthenticationOutcome::Unavailable& unavailable) const {
        return L::model::authFailed(unavailable.reason);
    }
};

}  // namespace

bool AppModel::isPlanUnderReview(const DeletionPlan& plan) const {
    const auto* review = flow_ ? std::get_if<PlanFlow::Review>(&flow_->value) : nullptr;
    return review != nullptr && review->plan.id == plan.id;
}

bool AppModel::refusePlan(const DeletionPlan& plan) {
    if (const auto notice = pausedNotice()) {
        setFlow(PlanFlow{PlanFlow::Review{plan, *notice}});
        return true;
    }
    if (!settings_.scope.includeAdvancedReview &&
        std::any_of(plan.items.begin(), plan.items.end(), isHiddenReviewItem)) {
        setFlow(PlanFlow{PlanFlow::Review{plan, L::model::planNoteReviewOff()}});
        return true;
    }
    if (refuseStalePluginPlan(plan)) return true;
    // A removal killed half-way could not be recovered without its record; the Trash needs none.
    if (services_.removalRecordsProblem && std::any_of(plan.items.begin(), plan.items.end(), [](const PlanItem& item) {
            return std::holds_alternative<DeletionMethod::PermanentDelete>(item.method.value);
        })) {
        setFlow(PlanFlow{PlanFlow::Review{plan, *services_.removalRecordsProblem}});
        return true;
    }
    // The sheet reads the brake itself to show which items it pauses, so the note stays empty.
    if (const auto brake = cleanupBrake()) {
        const auto braked = [&brake](const PlanItem& item) { return brake->reason(item.providerID).has_value(); };
        if (std::any_of(plan.items.begin(), plan.items.end(), braked)) {
            setFlow(PlanFlow{PlanFlow::Review{plan, std::nullopt}});
            return true;
        }
    }
    return false;
}

void AppModel::confirmPlan(const DeletionPlan& plan) {
    if (cleanupApprovalPending_ || plan.isEmpty() || !isPlanUnderReview(plan)) return;
    if (refusePlan(plan)) return;
    setCleanupApprovalPending(true);
    // Copied once here and shared by every step after it: a plan may hold thousands of items.
    runConfirmedPlan(std::make_shared<const DeletionPlan>(plan));
}

void AppModel::runConfirmedPlan(std::shared_ptr<const DeletionPlan> plan) {
    WorkerFlow::run(
        this,
        [store = services_.brakeStore] {
            if (store) store->refreshIfStale();
        },
        // A refresh that failed is no error here: the checks use the brake the store holds.
        [this, plan = std::move(plan)](WorkOutcome<void>) {
            // The brake, the settings or the sheet may have changed while the brake was fetched.
            if (!isPlanUnderReview(*plan) || refusePlan(*plan)) {
                setCleanupApprovalPending(false);
                return;
            }
            const std::string reason =
                localizer().text(L::model::authReason(static_cast<std::int64_t>(plan->items.size())));
            WorkerFlow::run(
                this, [authenticator = services_.authenticator, reason] { return authenticator->authenticate(reason); },
                [this, plan](WorkOutcome<AuthenticationOutcome> outcome) {
                    // A check that could not be made is one that did not succeed.
                    if (auto failure = outcome.failure()) {
                        return endConfirmation(plan, {AuthenticationOutcome::Failed{std::move(*failure)}});
                    }
                    endConfirmation(plan, outcome.value());
                });
        });
}

void AppModel::endConfirmation(std::shared_ptr<const DeletionPlan> plan, const AuthenticationOutcome& outcome) {
    // A sheet closed or rebuilt while the prompt was up is never acted upon.
    if (!isPlanUnderReview(*plan)) {
        setCleanupApprovalPending(false);
        return;
    }
    if (!outcome.isSuccess()) {
        setFlow(PlanFlow{PlanFlow::Review{*plan, std::visit(AuthenticationNote{}, outcome.value)}});
        setCleanupApprovalPending(false);
        return;
    }
    emit planAuthenticated(*plan);
    // The run keeps the approval pending until its outcome is shown.
    execute(std::move(plan));
}

}  // namespace qm
