/*
 * Names the plan sheet's state by visiting its variant; the visitor needs an overload for each
 * case, so a new case without one does not compile.
 */
#include "app/model/PlanFlow.h"

namespace qm {

std::string PlanFlow::identity() const {
    struct Identity {
        std::string operator()(const Preparing&) const { return "preparing"; }
        std::string operator()(const Review& review) const { return "review-" + review.plan.id.text(); }
        std::string operator()(const Running& running) const { return "running-" + running.progress.plan->id.text(); }
        std::string operator()(const Done& done) const { return "done-" + done.report.planID.text(); }
    };
    return std::visit(Identity{}, value);
}

}  // namespace qm
