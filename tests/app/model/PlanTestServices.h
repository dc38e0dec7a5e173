#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/HelperConnecting.h"
#include "core/scan/CandidateFactory.h"

namespace qm::testing {

// A re-inspection that records the ids it was asked for, in order, and can hold each call until
// the test lets it go. Called on the model's workers.
class ScriptedReinspection {
public:
    using Change = std::function<Candidate(const Candidate&, const ScanContext&)>;

    explicit ScriptedReinspection(Change change = CandidateFactory::reinspect) : change_(std::move(change)) {}
    // Lets held calls go and waits until none runs, as the workers outlive the test.
    ~ScriptedReinspection();

    // The function the model's services take.
    std::function<Candidate(const Candidate&, const ScanContext&)> function();
    // From now on each call for the id waits until release().
    void hold(std::string id);
    void release();
    std::vector<std::string> calls() const;
    std::size_t callCount() const { return count_.load(); }

private:
    Change change_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<std::size_t> count_ = 0;
    std::atomic<int> running_ = 0;
    std::shared_ptr<std::promise<void>> gate_;
    std::shared_future<void> gateOpen_;
    std::string heldID_;
};

// A helper daemon that is not enabled and counts what it is asked.
class CountingHelper final : public HelperConnecting {
public:
    PrivilegedResponse perform(const PrivilegedRequest&) override;
    bool registerDaemon() override { return false; }
    void unregisterDaemon() override {}
    LocalizedMessage status() override { return LocalizedMessage::verbatim("off"); }
    bool isEnabled() override {
        ++enabledAsks;
        return false;
    }
    std::atomic<int> requests = 0;
    std::atomic<int> enabledAsks = 0;
};

// A folder candidate at `path` with a recorded inspection, removable with the methods.
Candidate inspectedPathCandidate(const std::string& path, ProviderID source, std::vector<DeletionMethod> methods);

// A plan item of the candidate with the method, and a new plan of items under the music
// production profile, as the planner makes it.
PlanItem planItemOf(const Candidate& candidate, DeletionMethod method);
DeletionPlan planOf(std::vector<PlanItem> items);

// Waits (running the event loop) until the sheet shows a plan for review; the plan, or none.
std::optional<PlanFlow::Review> awaitReview(const AppModel& model);

}  // namespace qm::testing
