/*
 * Supplies hand-made candidates and plans, and scripted services, for tests that take the model
 * through a plan review. A re-inspection runs on the model's workers while the test holds,
 * releases and reads it from its own thread, so the recorded ids and the gate share a mutex and
 * the counters are atomic. A test calls hold() before the action that re-inspects, and release()
 * to let it go on.
 */
#include "tests/app/model/PlanTestServices.h"

#include <chrono>
#include <thread>

#include <QTest>

#include "core/privileged/HelperClientError.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::testing {

std::function<Candidate(const Candidate&, const ScanContext&)> ScriptedReinspection::function() {
    // The function captures this object, which must therefore outlive every call made through it.
    return [this](const Candidate& candidate, const ScanContext& context) {
        ++running_;
        // The gate is copied under the lock but waited on outside it, since release() needs the
        // same mutex. The copy also stays usable after release() clears the member.
        std::shared_future<void> gate;
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back(candidate.id.rawValue);
            if (candidate.id.rawValue == heldID_) gate = gateOpen_;
        }
        // Raised before the wait, so a test can see through callCount() that a held call has
        // arrived.
        ++count_;
        if (gate.valid()) gate.wait();
        Candidate changed = change_(candidate, context);
        // This is the last use of a member; once the count reaches zero the destructor may finish.
        --running_;
        return changed;
    };
}

ScriptedReinspection::~ScriptedReinspection() {
    // Must come before the loop, or a held call would never end and the loop would not either.
    release();
    while (running_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ScriptedReinspection::hold(std::string id) {
    const std::lock_guard lock(mutex_);
    heldID_ = std::move(id);
    gate_ = std::make_shared<std::promise<void>>();
    gateOpen_ = gate_->get_future().share();
}

void ScriptedReinspection::release() {
    const std::lock_guard lock(mutex_);
    // Without a gate this does nothing, so the destructor can call it after the test has. The
    // promise is dropped because it can be set only once; later calls for the held id then pass
    // straight through.
    if (gate_) gate_->set_value();
    gate_.reset();
    gateOpen_ = {};
}

std::vector<std::string> ScriptedReinspection::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

PrivilegedResponse CountingHelper::perform(const PrivilegedRequest&) {
    // Counted before the throw, so failed requests show up in the total.
    ++requests;
    throw HelperClientError(HelperClientError::ProxyUnavailable{});
}

Candidate inspectedPathCandidate(const std::string& path, ProviderID source, std::vector<DeletionMethod> methods) {
    CandidateFields fields;
    fields.providerID = std::move(source);
    // The name is the last part of the path: "/work/item0" gives "item0". A path without a slash
    // is used whole, as npos + 1 wraps to 0.
    fields.name = LocalizedMessage::verbatim(path.substr(path.rfind('/') + 1));
    fields.location = path;
    fields.kind = CandidateKind{CandidateKind::Path{path}};
    fields.itemClass = ItemClass::recreatable;
    fields.availableMethods = std::move(methods);
    // Identity and inspection are made-up values, not read from disk, so the path need not exist.
    FileIdentity identity;
    identity.device = 1;
    identity.inode = 9;
    identity.fileType = FileType::directory;
    identity.modificationTime = 1700000000;
    fields.identity = identity;
    ContentInspection inspection;
    inspection.entryCount = 3;
    inspection.digest = "d-3";
    inspection.inspectedAt = std::chrono::system_clock::now();
    fields.inspection = inspection;
    return Candidate(std::move(fields));
}

PlanItem planItemOf(const Candidate& candidate, DeletionMethod method) {
    PlanItem item;
    item.id = candidate.id;
    item.providerID = candidate.providerID;
    item.kind = candidate.kind;
    item.name = candidate.name;
    item.location = candidate.location;
    item.method = std::move(method);
    return item;
}

DeletionPlan planOf(std::vector<PlanItem> items) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    plan.items = std::move(items);
    // As the planner names it, so the review's protection line reads as it does in the app.
    plan.protectionProfileName = std::string(MusicProductionProfile::name);
    return plan;
}

std::optional<PlanFlow::Review> awaitReview(const AppModel& model) {
    // Looks at the flow afresh on each call, as it may change while the event loop runs; null
    // means no flow or another stage.
    const auto review = [&model] {
        return model.flow() ? std::get_if<PlanFlow::Review>(&model.flow()->value) : nullptr;
    };
    if (!QTest::qWaitFor([&] { return review() != nullptr; }, 30'000)) return std::nullopt;
    // Returned as a copy, so the result stays valid when the model's flow moves on.
    return *review();
}

}  // namespace qm::testing
