/*
 * Forwards each setter call to the setter of the same name on one AppModel, so a test can put the
 * model into a chosen state directly. The wrapper holds just a reference: the state lives in the
 * model, and wrappers made for the same model act on the same state. Each call sets one thing and
 * adds no check of its own, so a test that needs several values to agree has to set each of them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/model/AppModel.h"
#include "support/qt/AppModelTestAccess.h"

namespace qm {

// Sets what only the model's own operations change, for a test that pictures a state without
// running the operation that leads there: `testAccess(model).setFlow(...)`.
class AppModelTestAccess {
public:
    // Binds to the caller's model without owning it, so the model must outlive the wrapper.
    explicit AppModelTestAccess(AppModel& model) : model_(model) {}

    // Taken by value and then moved: a named argument is copied and stays intact for the test to
    // compare against, while a temporary is moved.
    void setSettings(AppSettings value) { model_.setSettings(std::move(value)); }
    void setExclusions(std::vector<Exclusion> value) { model_.setExclusions(std::move(value)); }
    void setSettingsProblem(std::optional<LocalizedMessage> value) { model_.setSettingsProblem(std::move(value)); }
    void setExclusionProblem(std::optional<LocalizedMessage> value) { model_.setExclusionProblem(std::move(value)); }
    void setResults(ScanResults value) { model_.setResults(std::move(value)); }
    void setScanState(AppModel::ScanState value) { model_.setScanState(value); }
    void setEnabledProviderCount(std::int64_t value) { model_.setEnabledProviderCount(value); }
    // A test that keeps its own copy of the pointer still refers to the same ScanControl it handed
    // over here.
    void setScanControl(std::shared_ptr<ScanControl> value) { model_.setScanControl(std::move(value)); }
    void setAdvancedReviewControl(std::shared_ptr<ScanControl> value) {
        model_.setAdvancedReviewControl(std::move(value));
    }
    void setPlanWorkflow(PlanWorkflow value) { model_.setPlanWorkflow(value); }
    void setFlow(std::optional<PlanFlow> value) { model_.setFlow(std::move(value)); }
    void setPluginPlanReview(std::optional<PluginPlanReview> value) { model_.setPluginPlanReview(std::move(value)); }
    void setHelperStatus(LocalizedMessage value) { model_.setHelperStatus(std::move(value)); }
    void setSpotlightApprovalPending(bool value) { model_.setSpotlightApprovalPending(value); }
    void setSpotlight(std::vector<SpotlightVolumeStatus> value) { model_.setSpotlight(std::move(value)); }
    void setSpotlightMessage(std::optional<LocalizedMessage> value) { model_.setSpotlightMessage(std::move(value)); }
    void setSpotlightLoading(bool value) { model_.setSpotlightLoading(value); }
    void setReports(std::vector<std::string> value) { model_.setReports(std::move(value)); }
    void setTrashedItems(std::vector<TrashedItem> value) { model_.setTrashedItems(std::move(value)); }
    // Takes the whole map, not one entry; the times and the set below go through separate calls.
    void setPutBackStates(std::map<std::string, PutBackState> value) { model_.setPutBackStates(std::move(value)); }
    void setPutBackTimes(std::map<std::string, Timestamp> value) { model_.setPutBackTimes(std::move(value)); }
    void setPuttingBack(std::set<std::string> value) { model_.setPuttingBack(std::move(value)); }
    void setPutBackGate(std::shared_ptr<ReadGate> value) { model_.setPutBackGate(std::move(value)); }
    void setProcessInspector(std::shared_ptr<const ProcessInspecting> value) {
        model_.setProcessInspector(std::move(value));
    }
    void setAlertParts(std::vector<AlertPart> parts) { model_.setAlertParts(std::move(parts)); }
    void setSelection(SelectionModel value) { model_.setSelection(std::move(value)); }

private:
    AppModel& model_;
};

// The returned temporary lasts until the end of the full expression, long enough for a chained
// setter call.
inline AppModelTestAccess testAccess(AppModel& model) { return AppModelTestAccess{model}; }

}  // namespace qm
