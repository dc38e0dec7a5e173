/*
 * Checks that requests to the privileged helper first pass a gate that obeys the cleanup brake.
 * The fixture builds a model with two replaced services: a helper that logs what reaches it and a
 * brake store that the tests set by hand. A test sets the brake, sends requests through the gate
 * and reads the log to see whether they got through. Removals and index rebuilds are refused with
 * the brake's reason, while a ping and a Trash listing still pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/RejectedResponse.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

using testing::rejected;

// A helper daemon that is enabled and answers every request it is sent, keeping a log of them.
class LoggingHelper final : public HelperConnecting {
public:
    PrivilegedResponse perform(const PrivilegedRequest& request) override {
        // Requests can arrive from another thread than the one reading the log, so both sides take
        // the lock.
        std::lock_guard lock(mutex_);
        log_.push_back(request);
        if (std::holds_alternative<PrivilegedRequest::ListRootTrash>(request.value)) {
            return {PrivilegedResponse::TrashListing{}};
        }
        // Every request other than a Trash listing gets this answer, even a removal, so a pong
        // shows that the request passed the gate.
        return {PrivilegedResponse::Pong{"2"}};
    }
    bool registerDaemon() override { return false; }
    void unregisterDaemon() override {}
    LocalizedMessage status() override { return L::helper::statusApproved(); }
    bool isEnabled() override { return enabled; }

    std::vector<PrivilegedRequest> log() const {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the caller can inspect it while further requests
        // are logged.
        return log_;
    }
    bool enabled = true;

private:
    mutable std::mutex mutex_;
    std::vector<PrivilegedRequest> log_;
};

const PrivilegedRequest ping{PrivilegedRequest::Ping{}};
const PrivilegedRequest removal{PrivilegedRequest::RemovePath{}};
const PrivilegedRequest rebuild{PrivilegedRequest::SpotlightRebuild{"/", "t"}};
const PrivilegedResponse pong{PrivilegedResponse::Pong{"2"}};

class AppModelBrakeGateTest : public ::testing::Test {
protected:
    AppModelBrakeGateTest() {
        Dependencies services = AppServices::production(
            std::nullopt, testing::fixtureOptions(tree.folder("home").string(), *localizer, nullptr));
        // The replacements must be in place before the services are moved into the model. The
        // members below are already initialised when this body runs.
        services.helper = helper;
        services.brakeStore = brake;
        model = std::make_unique<AppModel>(std::move(services));
    }

    testing::FixtureTree tree;
    std::unique_ptr<Localizer> localizer = testing::englishLocalizer();
    std::shared_ptr<LoggingHelper> helper = std::make_shared<LoggingHelper>();
    std::shared_ptr<testing::FakeBrakeStore> brake = std::make_shared<testing::FakeBrakeStore>();
    // Declared last so that it is destroyed first, while the localizer and the folder tree it was
    // built with still exist.
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelBrakeGateTest, AWholeBrakeStopsChangesBeforeTheHelperYetPingPasses) {
    brake->setBrake(CleanupBrake{L::cleanupBrake::wholeReason(), {}});
    const auto gate = model->gatedHelper();
    const std::string reason = L::cleanupBrake::wholeReason().english;
    EXPECT_EQ(gate->perform(removal), rejected(reason));
    EXPECT_EQ(gate->perform(rebuild), rejected(reason));
    // The empty log shows that the gate itself refused, not the helper behind it.
    EXPECT_TRUE(helper->log().empty());
    EXPECT_EQ(gate->perform(ping), pong);
    EXPECT_EQ(helper->log().size(), 1u);
}

TEST_F(AppModelBrakeGateTest, TheGateReadsTheBrakeInForceAtEachRequestOnAnyThread) {
    const auto gate = model->gatedHelper();
    PrivilegedResponse whileBraked;
    // There is no whole brake here, only one for the spotlight source, and its own text becomes
    // the reason for refusing the rebuild.
    brake->setBrake(CleanupBrake{std::nullopt, {{ProviderID::spotlight, "index paused"}}});
    // Joining before the result is read keeps the two threads from touching it at the same time.
    std::thread([&] { whileBraked = gate->perform(rebuild); }).join();
    EXPECT_EQ(whileBraked, rejected("index paused"));
    EXPECT_TRUE(helper->log().empty());

    brake->setBrake(std::nullopt);
    // The gate is the same object as before, so it cannot have stored the brake when it was made.
    EXPECT_EQ(gate->perform(rebuild), pong);
    EXPECT_EQ(helper->log().size(), 1u);
}

TEST_F(AppModelBrakeGateTest, AScanInspectsThroughTheGateOnlyWhileTheDaemonIsEnabled) {
    brake->setBrake(CleanupBrake{L::cleanupBrake::wholeReason(), {}});
    const auto inspector = model->gatedInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->listRootTrash(), std::vector<TrashEntry>{});
    // An empty listing alone could also mean that nothing was asked, so the log has to show the
    // request.
    EXPECT_EQ(helper->log().size(), 1u) << "reading is never braked";

    helper->enabled = false;
    EXPECT_EQ(model->gatedInspector(), nullptr);
}

}  // namespace
}  // namespace qm
