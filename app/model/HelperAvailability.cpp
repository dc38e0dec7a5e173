#include "app/model/HelperAvailability.h"

#include <future>

#include "app/model/WorkerFlow.h"

namespace qm::HelperAvailability {

bool enabledWithin(const std::shared_ptr<HelperConnecting>& helper, std::chrono::milliseconds wait) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> enabled = answer->get_future();
    WorkerFlow::workers().start([helper, answer] {
        try {
            answer->set_value(helper->isEnabled());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    if (enabled.wait_for(wait) != std::future_status::ready) return false;
    // A question dropped unasked (quitting) or one that threw is one without an answer.
    try {
        return enabled.get();
    } catch (...) {
        return false;
    }
}

}  // namespace qm::HelperAvailability
