/*
 * Runs an AppModel against fake services that throw on demand, and checks that the thrown text
 * shows where each listed flow reports its errors and is gone after a second attempt. The fakes
 * share one set of switches with the test, so a failure can be turned on or off while the model is
 * alive. A table gives every flow its start, its end condition and its check, and one loop runs
 * them all. A further test plans the removal of a path that is not valid UTF-8, then of an
 * ordinary one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTest>

#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

// The services a test makes fail, each while its switch is on; read on the model's workers.
struct Faults {
    // Atomic because the test's thread writes a switch while a worker may be reading it. All start
    // off, so building the fixture and its model meets no failure.
    std::atomic<bool> reinspection = false;
    std::atomic<bool> processTable = false;
    std::atomic<bool> volumes = false;
    std::atomic<bool> brakeRefresh = false;
    std::atomic<bool> serviceManager = false;
    std::atomic<bool> authentication = false;
};

// Both the text that is thrown and the text showsFault searches for, so it must stay unlike
// anything the model shows in normal use.
const std::string fault = "disk gone";

// Reads the switch when the service is called, not when the fake is built, so flipping it changes
// the next call of a fake the model already holds.
void failIf(const std::atomic<bool>& on) {
    if (on) throw std::runtime_error(fault);
}

// With the switch off the process table is empty, so no program appears to be running and the quit
// step has nothing to wait for.
class FaultyProcesses final : public ProcessInspecting {
public:
    explicit FaultyProcesses(std::shared_ptr<Faults> faults) : faults_(std::move(faults)) {}
    std::vector<RunningProcess> runningProcesses() const override {
        failIf(faults_->processTable);
        return {};
    }

private:
    std::shared_ptr<Faults> faults_;
};

// A helper whose service manager cannot be asked while the switch is on; otherwise installed.
class FaultyHelper final : public HelperConnecting {
public:
    explicit FaultyHelper(std::shared_ptr<Faults> faults) : faults_(std::move(faults)) {}
    PrivilegedResponse perform(const PrivilegedRequest&) override {
        return PrivilegedResponse{PrivilegedResponse::Pong{"3"}};
    }
    // Does not read the switch: in the install and uninstall cases the exception comes from status
    // or isEnabled, the two calls here that can throw.
    bool registerDaemon() override { return false; }
    void unregisterDaemon() override {}
    LocalizedMessage status() override {
        failIf(faults_->serviceManager);
        return LocalizedMessage::verbatim("on");
    }
    bool isEnabled() override {
        failIf(faults_->serviceManager);
        return false;
    }

private:
    std::shared_ptr<Faults> faults_;
};

// Cancelled by the user, or failing while the switch is on.
class FaultyAuthenticator final : public Authenticating {
public:
    explicit FaultyAuthenticator(std::shared_ptr<Faults> faults) : faults_(std::move(faults)) {}
    BiometricsAvailability availability() override { return {}; }
    AuthenticationOutcome authenticate(const std::string&) override {
        // Throwing and returning Cancelled are different endings: the first stands for a check
        // that could not be made, the second for a user who declined.
        failIf(faults_->authentication);
        return {AuthenticationOutcome::Cancelled{}};
    }
    // Forwards to the string overload, so the switch governs both ways of asking.
    AuthenticationOutcome authenticate(const LocalizedMessage& reason) override { return authenticate(reason.english); }

private:
    std::shared_ptr<Faults> faults_;
};

// A fixture home whose model reaches the failing services, with one folder selected.
struct FailingModel {
    // The body runs after the default member initializers below, so the faults, the fixture and
    // the model already exist here.
    FailingModel() {
        fixture.tree.file("home/cache/data.bin", std::string(100, 'x'));
        const Candidate cache =
            testing::inspectedPathCandidate(model.user().homeDirectory + "/cache", "browserCaches", {testing::trash});
        // The candidate goes into the results before its id is selected, so that the selection
        // names something the model knows.
        model.updateResults([&](ScanResults& results) { results.update(cache); });
        testAccess(model).setSelection(SelectionModel{{cache.id}});
        // The same candidate is offered and selected on the plugin side, which gives
        // openPluginPlanReview something to plan.
        fixture.plugins->noBundles.emplace(cache.id, cache);
        fixture.plugins->selected = {cache.id};
        // A plan made by hand, for the quit and confirmation cases, which start from a finished
        // plan instead of the selection.
        plan = testing::planOf({testing::planItemOf(cache, testing::trash)});
        // Captures the shared pointer by value instead of this, so the callback keeps the switches
        // alive by itself.
        fixture.brake->onRefresh = [faults = faults] { failIf(faults->brakeRefresh); };
    }

    // False with no flow open as well as in a later step. A wait for "not preparing" therefore
    // depends on the start having entered Preparing before it returns.
    bool preparing() const { return model.flow() && std::holds_alternative<PlanFlow::Preparing>(model.flow()->value); }
    std::optional<LocalizedMessage> reviewNote() const {
        const auto* review = model.flow() ? std::get_if<PlanFlow::Review>(&model.flow()->value) : nullptr;
        return review ? review->note : std::nullopt;
    }
    // Whether any text the model shows tells of the fault.
    bool showsFault() const {
        // Collects the places where the cases expect their failures. Absent values add an empty
        // text or nothing, neither of which can contain the fault.
        std::vector<std::string> shown{model.alertText().value_or(""), model.helperStatus().english,
                                       reviewNote().value_or(LocalizedMessage{}).english};
        if (model.helperTestResult()) shown.push_back(model.helperTestResult()->english);
        if (model.spotlightMessage()) shown.push_back(model.spotlightMessage()->english);
        for (const SpotlightVolumeStatus& status : model.spotlight()) shown.push_back(status.indexSizeNote.english);
        // Searches for a part of the text, because most messages wrap the thrown text in a
        // sentence of their own.
        return std::any_of(shown.begin(), shown.end(),
                           [](const std::string& text) { return text.find(fault) != std::string::npos; });
    }
    VolumeInfo disk() { return VolumeInfo{.mountPoint = disks.folder("disk").string(), .name = "disk"}; }
    bool reviewing() const { return model.flow() && std::holds_alternative<PlanFlow::Review>(model.flow()->value); }

    // Declaration order matters: the fixture's lambda uses faults and disks, so both come before
    // it, and model refers into the fixture, so it comes after.
    std::shared_ptr<Faults> faults = std::make_shared<Faults>();
    testing::FixtureTree disks;
    testing::FixtureModel fixture{
        nullptr, [this](Dependencies& services) {
            // Hands the candidate back as it came, so whether a plan can be made depends on the
            // switch and not on a second look at the disk.
            services.reinspect = [faults = faults](const Candidate& candidate, const ScanContext&) {
                failIf(faults->reinspection);
                return candidate;
            };
            // One instance serves the model and the Spotlight service, so the processTable switch
            // reaches both the quit step and a volume's status.
            auto processes = std::make_shared<FaultyProcesses>(faults);
            services.processInspector = processes;
            services.helper = std::make_shared<FaultyHelper>(faults);
            services.authenticator = std::make_shared<FaultyAuthenticator>(faults);
            // disk() runs in the capture, once, on the thread that builds the services; a worker
            // listing the volumes just copies the stored value.
            services.volumes = [faults = faults, disk = disk()] {
                failIf(faults->volumes);
                return std::vector<VolumeInfo>{disk};
            };
            // Built last because it takes the helper assigned above; made earlier, it would be
            // given the one that was there before.
            services.spotlight = std::make_shared<SpotlightService>(services.tools, processes, services.helper,
                                                                    ToolPath{disks.path("bin/mdutil").string()});
        }};
    AppModel& model = *fixture.model;
    DeletionPlan plan;
    // Set by the completion callbacks that the cases pass in, and cleared by the loop before the
    // second attempt.
    bool done = false;
};

// Each flow whose work throws shows the failure where it shows its errors, and the model takes
// the same action again once the service answers.
TEST(AppModelWorkFailure, AFailedWorkIsShownAndTheModelCarriesOn) {
    const auto finished = [](FailingModel& failing) { return failing.done; };
    const auto notPreparing = [](FailingModel& failing) { return !failing.preparing(); };
    const auto settled = [](FailingModel& failing) { return !failing.model.cleanupApprovalPending(); };
    // The inner lambda copies the alert: it runs long after the temporary message passed in by the
    // table is gone.
    const auto alerts = [](const LocalizedMessage& alert) {
        return [alert](FailingModel& failing) { EXPECT_EQ(failing.model.alert(), alert); };
    };
    // A plan that could not be made closes its sheet and leaves the one selected folder selected,
    // so the user can try again without choosing anew.
    const auto noSheetAndAlerts = [](const LocalizedMessage& alert) {
        return [alert](FailingModel& failing) {
            EXPECT_EQ(failing.model.flow(), std::nullopt);
            EXPECT_EQ(failing.model.alert(), alert);
            EXPECT_EQ(failing.model.selection().selected.size(), 1U);
        };
    };
    const LocalizedMessage thrown = LocalizedMessage::verbatim(fault);
    const struct Case {
        const char* name;
        // A pointer to member, so the table can name a switch before any FailingModel exists; the
        // loop applies it to the instance made for that case.
        std::atomic<bool> Faults::*service;
        std::function<void(FailingModel&)> start;
        std::function<bool(FailingModel&)> ended;
        std::function<void(FailingModel&)> shown;
    } cases[] = {
        {"plan: the context's service manager", &Faults::serviceManager,
         [](FailingModel& failing) { failing.model.openPlanReview(); }, notPreparing,
         noSheetAndAlerts(L::alert::planNotMade(thrown))},
        {"plan: re-inspection", &Faults::reinspection, [](FailingModel& failing) { failing.model.openPlanReview(); },
         notPreparing, noSheetAndAlerts(L::alert::planNotMade(thrown))},
        {"Plugin Cleaner plan: re-inspection", &Faults::reinspection,
         [](FailingModel& failing) { failing.model.openPluginPlanReview(); }, notPreparing,
         noSheetAndAlerts(L::alert::planNotMade(thrown))},
        {"quit step: the process table", &Faults::processTable,
         [](FailingModel& failing) { failing.model.quitAppsAndCheckAgain(failing.plan); },
         // The plan is checked again all the same, as when a program did not quit.
         [](FailingModel& failing) { return failing.reviewing(); }, alerts(L::alert::quitAppsNotAsked(thrown))},
        {"confirmation: the user check", &Faults::authentication,
         [](FailingModel& failing) {
             // The review has to be open before the confirmation, since a failed check is reported
             // as a note on that same review.
             testAccess(failing.model).setFlow(PlanFlow{PlanFlow::Review{failing.plan}});
             failing.model.confirmPlan(failing.plan);
         },
         settled,
         [&](FailingModel& failing) {
             EXPECT_EQ(failing.model.flow(), (PlanFlow{PlanFlow::Review{failing.plan, L::model::authFailed(thrown)}}));
         }},
        {"Spotlight: the volumes", &Faults::volumes,
         [](FailingModel& failing) { failing.model.refreshSpotlight([&failing] { failing.done = true; }); }, finished,
         [&](FailingModel& failing) {
             EXPECT_EQ(failing.model.spotlightMessage(), L::model::spotlightVolumesNotListed(thrown));
             EXPECT_TRUE(failing.model.spotlight().empty());
             EXPECT_FALSE(failing.model.spotlightLoading());
         }},
        {"Spotlight: a volume's status", &Faults::processTable,
         [](FailingModel& failing) { failing.model.refreshSpotlight([&failing] { failing.done = true; }); }, finished,
         [&](FailingModel& failing) {
             // Unlike a failed volume list, a failed status keeps its row: the volume is still
             // shown, with the thrown text in its note. The size is asserted first because the
             // next line indexes the list.
             ASSERT_EQ(failing.model.spotlight().size(), 1U);
             const SpotlightVolumeStatus& status = failing.model.spotlight()[0];
             EXPECT_EQ(status.volume, failing.disk());
             EXPECT_EQ(status.statusText, L::spotlight::statusUnavailable());
             EXPECT_EQ(status.indexSizeNote, thrown);
             EXPECT_FALSE(failing.model.spotlightLoading());
         }},
        {"Spotlight: the rebuild's brake refresh", &Faults::brakeRefresh,
         [](FailingModel& failing) {
             failing.model.rebuildSpotlightIndex(failing.disk(), [&failing] { failing.done = true; });
         },
         finished,
         [&](FailingModel& failing) {
             EXPECT_EQ(failing.model.spotlightMessage(), L::model::spotlightRebuildFailed(thrown));
             // No approval may stay pending after the failure, or the second attempt would find
             // the first one still open.
             EXPECT_FALSE(failing.model.spotlightApprovalPending());
         }},
        {"helper: status", &Faults::serviceManager,
         [](FailingModel& failing) { failing.model.refreshHelperStatus([&failing] { failing.done = true; }); },
         finished,
         [](FailingModel& failing) { EXPECT_EQ(failing.model.helperStatus(), L::model::helperStatusUnknown()); }},
        {"helper: test", &Faults::serviceManager,
         [](FailingModel& failing) { failing.model.testHelper([&failing] { failing.done = true; }); }, finished,
         [&](FailingModel& failing) {
             EXPECT_EQ(failing.model.helperTestResult(), L::model::helperTestNoAnswer(thrown));
         }},
        {"helper: install", &Faults::serviceManager,
         [](FailingModel& failing) { failing.model.installHelper([&failing] { failing.done = true; }); }, finished,
         alerts(L::alert::helperRegisterFailed(thrown))},
        {"helper: uninstall", &Faults::serviceManager,
         [](FailingModel& failing) { failing.model.uninstallHelper([&failing] { failing.done = true; }); }, finished,
         alerts(L::alert::helperRemoveFailed(thrown))},
    };
    for (const Case& flow : cases) {
        SCOPED_TRACE(flow.name);
        // A new model for each case, so no text or switch carries over from the case before.
        FailingModel failing;
        (*failing.faults.*flow.service) = true;
        flow.start(failing);
        // qWaitFor runs the event loop while it waits, which lets results posted to this thread
        // arrive; a plain sleep would hold them back. The limit is in milliseconds, so 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return flow.ended(failing); }, 30'000));
        flow.shown(failing);

        (*failing.faults.*flow.service) = false;
        // Alert, flow and done are cleared by hand; with done still true the second wait would end
        // at once. Helper and Spotlight texts are left, so the second run has to replace them
        // itself.
        failing.model.setAlert(std::nullopt);
        testAccess(failing.model).setFlow(std::nullopt);
        failing.done = false;
        flow.start(failing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return flow.ended(failing); }, 30'000));
        // Asks just that the fault's text is gone, as the second ending differs by case: the user
        // check, for one, now answers Cancelled.
        EXPECT_FALSE(failing.showsFault());
    }
}

// A folder named in bytes that are not UTF-8 cannot be written into a plan's record: the plan
// refuses it and says why, removing nothing; a plan of another folder is made after it.
TEST(AppModelWorkFailure, APlanOfAPathNotInUtf8RefusesItAndTheNextOneIsMade) {
    FailingModel failing;
    const std::string home = failing.model.user().homeDirectory;
    // The byte E9 opens a three-byte sequence in UTF-8, but a slash follows it here, so the path
    // cannot be decoded.
    failing.fixture.tree.file("home/caf\xe9/data.bin", "x");
    const Candidate named = testing::inspectedPathCandidate(home + "/caf\xe9", "browserCaches", {testing::trash});
    failing.model.updateResults([&](ScanResults& results) { results.update(named); });
    // Keeps the constructor's selection of the cache folder for the second half of the test.
    const SelectionModel plain = failing.model.selection();
    testAccess(failing.model).setSelection(SelectionModel{{named.id}});

    failing.model.openPlanReview();
    const auto refused = testing::awaitReview(failing.model);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->plan.items.empty());
    ASSERT_EQ(refused->plan.rejected.size(), 1u);
    // Compares the key alone, which leaves the wording and arguments of the reason out of the
    // check.
    EXPECT_EQ(refused->plan.rejected[0].reason.key, L::planner::reasonUnwritable().key);
    // Closes the first review, so that the next wait cannot pick up the refused plan again.
    failing.model.closeFlow();

    testAccess(failing.model).setSelection(plain);
    failing.model.openPlanReview();
    const auto made = testing::awaitReview(failing.model);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->plan.items.size(), 1u);
}

}  // namespace
}  // namespace qm
