/*
 * Runs the model's helper actions (connection test, install, uninstall, status refresh) and its
 * launch, and checks the texts, alerts and flags they leave on the model. These calls report back
 * through a callback, so a test waits for that before it reads the model. Most tests set up what a
 * shared fake helper will answer, run one action, then compare the model's state with the helper's
 * counts of requests and status reads. The last two build their own fixture: one puts a real
 * client over a fake service manager, the other holds back the manager's answer while the app
 * launches and scans.
 */
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTest>

#include "app/model/AppModel.h"
#include "app/model/HelperClientConnection.h"
#include "core/catalog/L.h"
#include "core/privileged/HelperClientError.h"
#include "tests/app/model/ModelFlowTest.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

class AppModelHelperTest : public testing::ModelFlowTest {
protected:
    // Declared before the fixture, whose callback hands this pointer to the model's services.
    // Tests change the same object afterwards to set the next answer.
    std::shared_ptr<testing::FakeHelper> helper = std::make_shared<testing::FakeHelper>();
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) { services.helper = helper; }};
    // Bound once to the fixture's first model, so a test that replaced `fixture.model` would leave
    // this reference dangling.
    AppModel& model = *fixture.model;
};

TEST_F(AppModelHelperTest, TheConnectionTestSaysWhatTheHelperAnswered) {
    const struct {
        const char* name;
        bool enabled;
        // A response stands for a helper that replied, an exception for a request that got no
        // reply.
        std::variant<PrivilegedResponse, std::exception_ptr> answer;
        std::string result;
        std::size_t requests;
    } cases[] = {
        {"awaiting approval", false, PrivilegedResponse{PrivilegedResponse::Pong{"3"}},
         "Not tested: the helper is not installed and approved.", 0},
        {"pong", true, PrivilegedResponse{PrivilegedResponse::Pong{"3"}}, "The helper answered this app (protocol 3).",
         1},
        {"refused", true, PrivilegedResponse{PrivilegedResponse::Rejected{"Not allowed."}},
         "The helper refused this app: Not allowed.", 1},
        {"removed", true, PrivilegedResponse{PrivilegedResponse::Removed{}}, "Unexpected answer from the helper.", 1},
        {"failed", true, PrivilegedResponse{PrivilegedResponse::Failed{"broken"}}, "Unexpected answer from the helper.",
         1},
        {"no answer", true, std::make_exception_ptr(HelperClientError(HelperClientError::NoAnswer{15})),
         "No answer from the helper: " + HelperClientError(HelperClientError::NoAnswer{15}).message().english, 1},
        {"socket gone", true, std::make_exception_ptr(std::runtime_error("Connection refused")),
         "No answer from the helper: Connection refused", 1},
    };
    // The helper's request log runs on through the cases, so the expected size is a running total:
    // 0 after the first case, 1 after "pong", 6 after the last.
    std::size_t sent = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        helper->enabled = test.enabled;
        helper->answer = test.answer;
        ASSERT_TRUE(finishes([&](auto done) { model.testHelper(done); }));
        ASSERT_TRUE(model.helperTestResult());
        EXPECT_EQ(model.localizer().text(*model.helperTestResult()), test.result);
        sent += test.requests;
        EXPECT_EQ(helper->requests().size(), sent);
    }
    EXPECT_EQ(helper->requests().back(), PrivilegedRequest{PrivilegedRequest::Ping{}});
}

TEST_F(AppModelHelperTest, InstallingRaisesTheApprovalFlagOrAlertsAndAlwaysReadsTheStatus) {
    helper->statusText = LocalizedMessage::verbatim("waiting");
    helper->awaitsApproval = true;
    ASSERT_TRUE(finishes([&](auto done) { model.installHelper(done); }));
    EXPECT_TRUE(model.helperAwaitingApproval());
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.helperStatus(), LocalizedMessage::verbatim("waiting"));

    helper->statusText = LocalizedMessage::verbatim("not installed");
    // The exception's own text ends up at the end of the alert.
    helper->registrationError = std::make_exception_ptr(std::runtime_error("manager said no"));
    ASSERT_TRUE(finishes([&](auto done) { model.installHelper(done); }));
    EXPECT_EQ(model.alertText(), "The helper could not be registered: manager said no");
    // `awaitsApproval` is still set on the fake, so a failed registration is expected to leave the
    // flag raised.
    EXPECT_TRUE(model.helperAwaitingApproval());
    EXPECT_EQ(model.helperStatus(), LocalizedMessage::verbatim("not installed"));
    EXPECT_EQ(helper->statusReads(), 2);
}

TEST_F(AppModelHelperTest, UninstallingClearsTheTestResultOnlyWhenItWorked) {
    // Gives the model a test result first; without one, the checks below could not tell kept from
    // cleared.
    ASSERT_TRUE(finishes([&](auto done) { model.testHelper(done); }));
    helper->registrationError = std::make_exception_ptr(std::runtime_error("busy"));
    ASSERT_TRUE(finishes([&](auto done) { model.uninstallHelper(done); }));
    EXPECT_EQ(model.alertText(), "The helper could not be removed: busy");
    EXPECT_TRUE(model.helperTestResult());

    // A null exception pointer lets the next removal succeed.
    helper->registrationError = nullptr;
    helper->statusText = LocalizedMessage::verbatim("removed");
    ASSERT_TRUE(finishes([&](auto done) { model.uninstallHelper(done); }));
    EXPECT_FALSE(model.helperTestResult());
    EXPECT_EQ(model.helperStatus(), LocalizedMessage::verbatim("removed"));
    EXPECT_EQ(helper->statusReads(), 2);

    helper->statusText = LocalizedMessage::verbatim("fresh");
    ASSERT_TRUE(finishes([&](auto done) { model.refreshHelperStatus(done); }));
    EXPECT_EQ(model.helperStatus(), LocalizedMessage::verbatim("fresh"));
}

// The service manager of a helper waiting for the user's approval.
class UnregisteredDaemon final : public HelperDaemonManaging {
public:
    Status status() override { return Status::requiresApproval; }
    // Only counts, so a test can tell whether an install got as far as the service manager.
    void registerDaemon() override { ++registrations; }
    void unregisterDaemon() override {}
    int registrations = 0;
};

// The client refuses the install itself: the alert carries its error and the manager is never
// asked to register. The approval flag stays down even though the status read afterwards is
// "awaiting approval", so that status alone does not raise it.
TEST(AppModelHelperInstallTest, AnotherBuildCannotInstallTheHelper) {
    auto daemon = std::make_shared<UnregisteredDaemon>();
    auto client = std::make_shared<HelperClient>(daemon, std::string("dev.norvale.Quillmoor.dev"), "/nonexistent",
                                                 HelperClient::Options{.socketPath = "/nonexistent/helper.sock"});
    testing::FixtureModel fixture{
        nullptr, [&](Dependencies& services) { services.helper = std::make_shared<HelperClientConnection>(client); }};
    AppModel& model = *fixture.model;
    bool done = false;
    model.installHelper([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30'000));
    EXPECT_EQ(model.alert(), L::alert::helperRegisterFailed(L::helper::errorNotReleaseBuild()));
    EXPECT_EQ(daemon->registrations, 0);
    EXPECT_FALSE(model.helperAwaitingApproval());
    EXPECT_EQ(model.helperStatus(), L::helper::statusAwaitingApproval());

    // Reset because the flag is still true from the install, and the wait below would otherwise
    // end before the connection test has answered.
    done = false;
    model.testHelper([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30'000));
    EXPECT_EQ(model.helperTestResult(), L::model::helperTestNotInstalled());
}

// The service manager's answer, held until the test gives it (at the latest as the test ends).
struct HeldManagerAnswer {
    std::promise<void> given;
    // Must follow `given`, whose future it takes. Being shared, it can be copied to the helper and
    // waited on there.
    std::shared_future<void> answers = given.get_future().share();
    std::once_flag giving;
    // Also covers a test that returns early from a failed ASSERT, which would otherwise leave the
    // helper waiting for an answer.
    ~HeldManagerAnswer() { give(); }
    void give() {
        // Setting a promise twice throws, and from the destructor that would end the process;
        // `call_once` makes the destructor's call do nothing after an explicit `give()`.
        std::call_once(giving, [this] { given.set_value(); });
    }
};

TEST(AppModelHelperAnswer, ASilentServiceManagerHoldsUpNeitherLaunchNorTheFirstScan) {
    auto helper = std::make_shared<testing::FakeHelper>();
    helper->statusText = LocalizedMessage::verbatim("approved");
    testing::FixtureModel fixture{nullptr, [&](Dependencies& services) {
                                      services.helper = helper;
                                      // With no time allowed for the helper's answer, launch has
                                      // to go on without it.
                                      services.helperAnswerWait = std::chrono::milliseconds{0};
                                  }};
    // Declared after the fixture and so destroyed before it: the answer is given before the model
    // is torn down.
    HeldManagerAnswer manager;
    helper->managerAnswers = manager.answers;
    AppModel& model = *fixture.model;

    bool launched = false;
    // The scan starts from launch's first callback, so the wait below covers both the launch and
    // that scan while the manager is still silent.
    model.launch([&model] { model.startScan(); }, [&launched] { launched = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched && model.scanState() == ModelScanState::finished; }, 30'000));
    // Scanned as without a helper, whose state is not known yet.
    EXPECT_TRUE(helper->requests().empty());
    EXPECT_EQ(model.helperStatus(), L::model::helperStatusUnknown());

    // The test asks for no refresh here: the late answer has to reach the model's status by
    // itself.
    manager.give();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.helperStatus() == helper->statusText; }, 30'000));
}

}  // namespace
}  // namespace qm
