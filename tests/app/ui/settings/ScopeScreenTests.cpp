/*
 * Exercises the scope screen's cards over a fixture model, with a fake helper, a fake folder
 * chooser and an access probe whose findings and timing the test sets. A click or a signal goes
 * through the screen to the model, and the tests read the result from the labels, the model and
 * the settings file loaded afresh. Access readings can be held and released out of order, to show
 * that the GUI stays responsive and that a late answer does not replace a newer one. File contents
 * are compared after testing::settle, because saves finish later than the model's change. The last
 * test builds its own model without a helper service.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "app/ui/kit/AppActivation.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/settings/AccessCard.h"
#include "app/ui/settings/CoverageCard.h"
#include "app/ui/settings/HelperCard.h"
#include "app/ui/settings/HiddenFoldersCard.h"
#include "app/ui/settings/PathList.h"
#include "app/ui/settings/ScanScopeCard.h"
#include "app/ui/settings/ScopeScreen.h"
#include "core/catalog/L.h"
#include "core/settings/SettingsStore.h"
#include "support/DeletionMethods.h"
#include "support/FileContents.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/GuiStallDetector.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The path doubles as the title and the purpose is a fixed word, so locations differ only in what
// a test cares about, the path and the state.
ProtectedLocationAccess location(const std::string& path, AccessState state) {
    return {LocalizedMessage::verbatim(path), path, LocalizedMessage::verbatim("purpose"), state};
}

// The services lambda captures this and reads chooser and helper, so they are declared before the
// fixture. The screen comes last because it refers to the model, the links and the activation, and
// it is destroyed before them.
class ScopeScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeFolderChooser> chooser = std::make_shared<testing::FakeFolderChooser>();
    std::shared_ptr<testing::FakeHelper> helper = std::make_shared<testing::FakeHelper>();
    // What the next probe finds; it is read as the probe starts, before the slow disk holds it.
    std::vector<ProtectedLocationAccess> probed;
    // Atomic because a probe may count itself away from the thread that reads the number.
    std::atomic<int> probes = 0;
    testing::HeldCalls slowDisk;
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      services.folderChooser = chooser;
                                      services.helper = helper;
                                      services.probeAccess = [this] {
                                          ++probes;
                                          // The copy is taken before the call can be held. Once
                                          // awaitArrivals has seen the call, a test may change
                                          // probed for the next probe without altering the answer
                                          // of the held one.
                                          std::vector<ProtectedLocationAccess> found = probed;
                                          slowDisk.pass();
                                          return found;
                                      };
                                  }};
    AppModel& model = *fixture.model;
    testing::RecordingLinks links;
    // The tests emit its signal themselves, so no real change of the active application is needed.
    AppActivation activation;
    ScopeScreen screen{model, links, activation};

    // Saves still running would write into the fixture tree while it goes.
    void TearDown() override {
        // A probe still held would otherwise be waiting while the remaining work is settled.
        slowDisk.releaseAll();
        testing::settle();
    }

    std::string home() const { return model.user().homeDirectory; }
    // Every location in the same state.
    void probeFinds(AccessState state) { probed.assign(6, location("/home/l", state)); }
    // The settings as the file holds them now.
    AppSettings stored() const { return SettingsStore(model.settingsStore()->directory(), home()).settings(); }
    // A failed ASSERT in here ends only this helper; the calling test carries on.
    void show() {
        screen.resize(1100, 800);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
};

TEST_F(ScopeScreenTest, TheAccessCardSumsUpTheLocationsThatExistAndIsDashedUnlessGranted) {
    using enum AccessState;
    // Absent locations are left out of the sums. The partial case has four readable, one denied
    // and one absent, so it reads 4 and 1. Without a denied location the rest counts as granted,
    // and with six absent ones there is nothing to judge.
    const struct {
        const char* name;
        std::vector<AccessState> states;
        const char* status;
        const char* symbol;
    } cases[] = {
        {"partial",
         {readable, readable, denied, readable, readable, absent},
         "Partial: 4 readable, 1 not readable",
         "eye.slash"},
        {"all denied", {denied, absent, denied, denied, absent, denied}, "Not granted", "eye.slash"},
        {"granted",
         {readable, absent, readable, readable, absent, readable},
         "Granted for every protected location on this Mac",
         "checkmark.circle"},
        {"nothing to test",
         {absent, absent, absent, absent, absent, absent},
         "Unknown (no protected location to test)",
         "eye.slash"},
    };
    show();
    AccessCard& card = screen.accessCard();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        probed.clear();
        for (std::size_t index = 0; index < test.states.size(); ++index) {
            // Paths run from /home/l0 to /home/l5, so the six locations stay distinct.
            probed.push_back(location("/home/l" + std::to_string(index), test.states[index]));
        }
        // Read anew in each round, since showing the screen and the earlier rounds have probed
        // too.
        const int before = probes;
        card.recheckButton().click();
        testing::settle();
        EXPECT_EQ(probes.load(), before + 1);
        EXPECT_EQ(card.statusLabel().text(), test.status);
        // Only the granted case has the checkmark, so the symbol also tells which border to
        // expect: solid there, dashed in the other three.
        EXPECT_EQ(card.dashed(), std::string(test.symbol) != "checkmark.circle");
        EXPECT_EQ(card.titleLabel().findChild<QLabel*>()->property("symbol").toString(), test.symbol);
        QList<QLabel*> states = card.rows().findChildren<QLabel*>("state");
        // Labels hidden in the card are dropped, so the six counted are the rows a user would see,
        // in the order of the states.
        states.removeIf([&card](QLabel* state) { return !state->isVisibleTo(&card); });
        ASSERT_EQ(states.size(), 6);
        for (std::size_t index = 0; index < test.states.size(); ++index) {
            const char* expected = test.states[index] == readable ? "Readable"
                                   : test.states[index] == denied ? "Access required"
                                                                  : "Not on this Mac";
            EXPECT_EQ(states[static_cast<int>(index)]->text(), expected);
        }
    }
    // Access is granted outside the app, so the button only has to ask the links to open the place
    // for it.
    card.grantButton().click();
    EXPECT_EQ(links.fullDiskAccessOpened, 1);
}

TEST_F(ScopeScreenTest, ShowingTheScreenOrActivatingTheAppReadsAccessAndHelperStatusAgain) {
    const int before = probes;
    const int statusReads = helper->statusReads();
    show();
    testing::settle();
    // Opening the screen only has to raise the count, as it may read more than once; activating
    // the app below must add exactly one.
    EXPECT_GT(probes.load(), before);
    EXPECT_GT(helper->statusReads(), statusReads);
    const int shown = probes;
    emit activation.activated();
    testing::settle();
    EXPECT_EQ(probes.load(), shown + 1);
    // The same signal with the screen hidden: the count has to stay where the first activation
    // left it.
    screen.hide();
    emit activation.activated();
    testing::settle();
    EXPECT_EQ(probes.load(), shown + 1) << "a screen not shown reads nothing";
}

TEST_F(ScopeScreenTest, ASlowAccessProbeLeavesTheGuiFreeAndShowsCheckingUntilItAnswers) {
    show();
    AccessCard& card = screen.accessCard();
    // Sets up an earlier reading that differs from the next one, so that old and new rows can be
    // told apart while the probe is held.
    probeFinds(AccessState::denied);
    card.recheckButton().click();
    testing::settle();
    ASSERT_EQ(card.statusLabel().text(), "Not granted");

    probeFinds(AccessState::readable);
    // Comes after the new findings are set and before the click, so exactly the next probe is
    // held.
    slowDisk.hold();
    testing::GuiStallDetector stalls;
    card.recheckButton().click();
    ASSERT_TRUE(slowDisk.awaitArrivals(1));
    // Lets the event loop run with the probe held; a GUI waiting for the disk would show as a long
    // gap.
    QTest::qWait(100);
    // Only the status line changes while the probe runs. The rows are not emptied, so the last
    // known states stay readable.
    EXPECT_EQ(card.statusLabel().text(), "Checking…");
    EXPECT_TRUE(card.dashed()) << "the rows and the border keep the last reading";
    for (QLabel* state : card.rows().findChildren<QLabel*>("state")) EXPECT_EQ(state->text(), "Access required");

    slowDisk.release(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&card] { return card.statusLabel().text() == "Granted for every protected location on this Mac"; }, 30'000));
    EXPECT_FALSE(card.dashed());
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
}

TEST_F(ScopeScreenTest, AnOlderProbeThatAnswersAfterANewerOneChangesNothing) {
    show();
    // Lets the probe from opening the screen finish first. Otherwise it could be the first
    // arrival, and the release numbers below would mean other calls.
    testing::settle();
    AccessCard& card = screen.accessCard();
    slowDisk.hold();
    probeFinds(AccessState::denied);
    card.recheckButton().click();
    ASSERT_TRUE(slowDisk.awaitArrivals(1));
    // The first probe already has its copy with denied, so from here on only the second one finds
    // readable.
    probeFinds(AccessState::readable);
    card.recheckButton().click();
    ASSERT_TRUE(slowDisk.awaitArrivals(2));

    // The newer probe answers first. The older one, released afterwards with denied, must then be
    // dropped.
    slowDisk.release(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&card] { return card.statusLabel().text() == "Granted for every protected location on this Mac"; }, 30'000));
    slowDisk.release(0);
    testing::settle();
    EXPECT_EQ(card.statusLabel().text(), "Granted for every protected location on this Mac");
    // The newer probe's findings are still in probed, so the model must hold that whole list and
    // not just show the right label.
    EXPECT_EQ(model.access(), probed);
}

TEST_F(ScopeScreenTest, TheHelperCardShowsTestingThenTheModelsAnswer) {
    show();
    HelperCard& card = screen.helperCard();
    EXPECT_FALSE(card.testResultLabel().isVisibleTo(&screen));
    helper->enabled = false;
    card.testButton().click();
    EXPECT_TRUE(card.testResultLabel().isVisibleTo(&screen));
    // Read before settling, so the model's answer has not replaced the text yet.
    EXPECT_EQ(card.testResultLabel().text(), "Testing…");
    testing::settle();
    EXPECT_EQ(card.testResultLabel().text(), "Not tested: the helper is not installed and approved.");
    // The test button must not send a request to a helper that is not enabled; the answer comes
    // without one.
    EXPECT_TRUE(helper->requests().empty());
    // A missing helper disables no button: installing, rechecking and the rest stay available.
    for (ThemedButton* button : {&card.installButton(), &card.loginItemsButton(), &card.recheckButton(),
                                 &card.testButton(), &card.uninstallButton()}) {
        EXPECT_TRUE(button->isEnabled());
    }
    card.loginItemsButton().click();
    EXPECT_EQ(links.loginItemsOpened, 1);
}

TEST_F(ScopeScreenTest, UninstallAsksFirstAndCancelChangesNothing) {
    show();
    screen.helperCard().uninstallButton().click();
    QMessageBox* box = screen.uninstallConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Uninstall the administrator helper?");
    QPushButton* cancel = testing::buttonOf(*box, "Cancel");
    QPushButton* uninstall = testing::buttonOf(*box, "Uninstall");
    ASSERT_TRUE(cancel && uninstall);
    // With auto-default off, neither button becomes the default merely by taking focus, so Return
    // does not uninstall because Tab stopped there.
    EXPECT_FALSE(cancel->autoDefault() || uninstall->autoDefault());
    // Taken just before the answer, so the comparison covers what Cancel sets off.
    const int statusReads = helper->statusReads();
    cancel->click();
    testing::settle();
    EXPECT_EQ(screen.uninstallConfirmation(), nullptr);
    EXPECT_EQ(helper->statusReads(), statusReads) << "nothing reached the model";
}

TEST_F(ScopeScreenTest, AnInstallThatNeedsApprovalOpensTheDialogAndLaterClearsTheFlag) {
    show();
    helper->awaitsApproval = true;
    screen.helperCard().installButton().click();
    // The request for approval comes from the finished installation, so the flag and the dialog
    // are there only after this.
    testing::settle();
    EXPECT_TRUE(model.helperAwaitingApproval());
    QMessageBox* box = screen.approvalDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Approve the helper in System Settings");
    testing::buttonOf(*box, "Later")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.helperAwaitingApproval(); }, 30'000));
    // Later only clears the flag; it must not open the settings as the other button does.
    EXPECT_EQ(links.loginItemsOpened, 0);

    // Setting the flag directly opens the dialog again without another installation, which shows
    // that the dialog follows the model's flag and not the install button.
    model.setHelperAwaitingApproval(true);
    ASSERT_NE(screen.approvalDialog(), nullptr);
    testing::buttonOf(*screen.approvalDialog(), "Open Login Items")->click();
    // Waits for both effects, as opening the settings and clearing the flag need not happen in the
    // same step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return links.loginItemsOpened > 0 && !model.helperAwaitingApproval(); }, 30'000));
    EXPECT_EQ(links.loginItemsOpened, 1);
}

TEST_F(ScopeScreenTest, UnreadableSettingsPutTheirCardFirstAndStartOverAsksBeforeActing) {
    show();
    EXPECT_FALSE(screen.settingsUnreadableCard().isVisibleTo(&screen));
    const std::string file = model.settingsStore()->fileURL();
    fs::create_directories(fs::path(file).parent_path());
    // The temporary stream is closed when the statement ends, so the damaged text is complete
    // before the settings are read again.
    std::ofstream(file, std::ios::trunc) << "{ damaged";
    bool done = false;
    model.retrySettings([&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30'000));
    ASSERT_TRUE(model.settingsProblem());
    EXPECT_TRUE(screen.settingsUnreadableCard().isVisibleTo(&screen));
    // A larger y is further down: the card has to sit above the access card and below the header.
    EXPECT_LT(screen.settingsUnreadableCard().y(), screen.accessCard().y());
    EXPECT_GT(screen.settingsUnreadableCard().y(), screen.header().y());
    EXPECT_TRUE(screen.settingsUnreadableMessage().text().startsWith(
        "Tide Well scans and removes nothing until it can read them"));

    screen.showFileButton().click();
    EXPECT_EQ(links.revealed, std::vector<std::string>{file});
    screen.startOverButton().click();
    ASSERT_NE(screen.startOverConfirmation(), nullptr);
    EXPECT_EQ(screen.startOverConfirmation()->text(), "Start over with default settings?");
    testing::buttonOf(*screen.startOverConfirmation(), "Cancel")->click();
    testing::settle();
    // Cancel leaves both the damaged bytes and the model's problem, so the user can still repair
    // the file by hand.
    EXPECT_EQ(testing::contentsOf(file), "{ damaged");
    EXPECT_TRUE(model.settingsProblem());

    // Return answers with Cancel; only the Start Over button starts over.
    screen.startOverButton().click();
    // Sent to the box itself, so the dialog's default button answers.
    QTest::keyClick(screen.startOverConfirmation(), Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(testing::contentsOf(file), "{ damaged");
    EXPECT_TRUE(model.settingsProblem());
    screen.startOverButton().click();
    // Only this answer clears the problem, and the card disappears with it.
    testing::buttonOf(*screen.startOverConfirmation(), "Start Over")->click();
    testing::settle();
    EXPECT_FALSE(model.settingsProblem());
    EXPECT_FALSE(screen.settingsUnreadableCard().isVisibleTo(&screen));
}

TEST_F(ScopeScreenTest, TwoTogglesClickedBackToBackAreBothSaved) {
    ScanScopeCard& card = screen.scanScopeCard();
    card.deepScanToggle().click();
    // There is deliberately no settling between the clicks. If the second save started from
    // settings read before the first one, deep scan would be lost from the file.
    card.lowDiskActivityToggle().click();
    EXPECT_TRUE(card.deepScanToggle().isChecked());
    EXPECT_TRUE(card.lowDiskActivityToggle().isChecked());
    testing::settle();
    // Loaded by a fresh store from the file, so it shows what was saved and not what the model
    // remembers.
    EXPECT_TRUE(stored().scope.deepScan);
    EXPECT_TRUE(stored().scope.lowIOMode);

    card.methodPicker().setCurrentIndex(1);
    // QComboBox emits activated only when a user chooses an item. Setting the index from code does
    // not, so the signal is sent by hand.
    emit card.methodPicker().activated(1);
    EXPECT_EQ(model.settings().defaultMethod, testing::permanent);
    testing::settle();
    EXPECT_EQ(stored().defaultMethod, testing::permanent);
}

TEST_F(ScopeScreenTest, PathListsAddOnceAndRemoveTheStoredPath) {
    PathList& list = screen.scanScopeCard().notScanned();
    chooser->answer = home() + "/Movies";
    list.addButton().click();
    EXPECT_EQ(chooser->prompts.back(), "Add");
    // Adds the home itself, then Movies a second time, then a cancelled choice. Of the four clicks
    // only the first two may leave an entry.
    chooser->answer = home();
    list.addButton().click();
    chooser->answer = home() + "/Movies";
    list.addButton().click();
    chooser->answer = std::nullopt;
    list.addButton().click();
    // Stored paths stay whole and in the order they were added, while the list shows them
    // shortened: the home becomes a bare ~.
    EXPECT_EQ(model.settings().scope.excludedPaths, (std::vector<std::string>{home() + "/Movies", home()}));
    EXPECT_EQ(list.shownPaths(), (QStringList{"~/Movies", "~"}));

    // Index 1 is shown as ~ but stored as the full home path. The removal has to use the stored
    // form, or it would match nothing.
    list.removeButtons()[1]->click();
    // The removal reaches the model after its save, which may take a while on a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model.settings().scope.excludedPaths == std::vector<std::string>{home() + "/Movies"}; }, 30'000));
    // The model has changed by now; the file is compared once the remaining work is done too.
    testing::settle();
    EXPECT_EQ(stored().scope.excludedPaths, std::vector<std::string>{home() + "/Movies"});
}

TEST_F(ScopeScreenTest, CoverageListsLocationsInOrderAndFailedSourcesByIdentifier) {
    CoverageCard& card = screen.coverageCard();
    EXPECT_TRUE(card.emptyLabel().isVisibleTo(&screen));
    model.updateResults([](ScanResults& results) {
        // Given with trash first, but expected with docker first: failures are sorted by their
        // identifier.
        results.failed = {{ProviderID("trash"), "gone"}, {ProviderID("docker"), "no daemon"}};
    });
    // The empty text is about locations, so failed sources alone do not hide it.
    EXPECT_TRUE(card.emptyLabel().isVisibleTo(&screen)) << "sources that failed before any location";
    EXPECT_EQ(card.failureTexts(), (QStringList{"docker failed: no daemon", "trash failed: gone"}));

    model.updateResults([this](ScanResults& results) {
        // These rows keep the order given here. They cover a folder in the home, a name that is no
        // path, a sibling whose name merely begins with the home's, and the home itself; only the
        // first and the last are shortened.
        results.coverage = {
            {home() + "/Library/Caches", "browserCaches", LocationStatus{LocationStatus::NotPresent{}}, 0},
            {"Simulators", "simulators", LocationStatus{LocationStatus::NotPresent{}}, 0},
            {home() + "x", "largeLocations", LocationStatus{LocationStatus::NotPresent{}}, 0},
            {home(), "largeLocations", LocationStatus{LocationStatus::NotPresent{}}, 0},
        };
    });
    EXPECT_FALSE(card.emptyLabel().isVisibleTo(&screen));
    EXPECT_EQ(card.rowTexts(), (QStringList{"~/Library/Caches | Not present", "Simulators | Not present",
                                            QString::fromStdString(home() + "x | Not present"), "~ | Not present"}));
    // The second update sets only the coverage, so both failures from the first one must still be
    // shown.
    EXPECT_EQ(card.failureTexts().size(), 2);
}

TEST_F(ScopeScreenTest, TurningTheHiddenFolderReviewOffPrunesAnOpenPlanWithTheModelsNote) {
    HiddenFoldersCard& card = screen.hiddenFoldersCard();
    EXPECT_FALSE(card.toggle().isChecked());
    EXPECT_EQ(card.noteLabel().text(), "Off. Turning it on scans now, or with the next scan if one is running.");
    AppSettings settings = model.settings();
    settings.scope.includeAdvancedReview = true;
    // Turned on through the model and not by a click, so the toggle and its note have to follow
    // the settings.
    testAccess(model).setSettings(settings);
    EXPECT_TRUE(card.toggle().isChecked());
    EXPECT_EQ(card.noteLabel().text(), "Its groups are on Tide Well. Turning it off takes its rows away at once.");

    // One candidate comes from the hidden folder review and one from another source, so the test
    // can see that only the first is taken away.
    const auto candidates = testing::addToResults(
        model, {{.name = "cache", .source = "hiddenHomeCleanup"}, {.name = "Chrome", .source = "browserCaches"}});
    // Opens a plan under review that holds both candidates, as if the user had stopped at that
    // step.
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{testing::planOf(
        {testing::planItemOf(candidates[0], testing::trash), testing::planItemOf(candidates[1], testing::trash)})}});
    card.toggle().click();
    EXPECT_FALSE(card.toggle().isChecked());
    EXPECT_FALSE(model.settings().scope.includeAdvancedReview);
    // Nothing has been settled since the click, so pruning the plan and the results has to happen
    // at once, ahead of the save.
    ASSERT_TRUE(model.flow());
    const auto* review = std::get_if<PlanFlow::Review>(&model.flow()->value);
    // The plan stays open in its review step; it is cut down, not closed.
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->note, L::model::planNoteReviewTurnedOff());
    // The row is not silently lost: it is looked up by id among the rejected ones, where it
    // carries its reason.
    const auto pruned = std::find_if(review->plan.rejected.begin(), review->plan.rejected.end(),
                                     [&](const auto& rejected) { return rejected.id == candidates[0].id; });
    ASSERT_NE(pruned, review->plan.rejected.end());
    EXPECT_EQ(pruned->reason, L::planner::reasonNotInScanResults());
    EXPECT_FALSE(model.results().candidates.contains(candidates[0].id));
    // The other source's candidate stays in the results, so turning the review off does not clear
    // them as a whole.
    EXPECT_TRUE(model.results().candidates.contains(candidates[1].id));
    testing::settle();
    EXPECT_FALSE(stored().scope.includeAdvancedReview);
}

TEST_F(ScopeScreenTest, TabReachesEveryControlAndEachHasAName) {
    show();
    // Each problem becomes a failure of its own, so one run lists them together instead of
    // stopping at the first.
    for (const std::string& problem : testing::keyboardAndAccessibilityProblems(screen)) ADD_FAILURE() << problem;
}

// A validation run (a fixture home) never contacts the helper and probes only its fixture home:
// the screen offers nothing that needs the helper and claims nothing of this computer.
TEST(ScopeScreenValidationRunTest, OffersNoHelperActionAndClaimsNoAccessToThisComputer) {
    // No helper is put into the services here, and the assertion below makes sure that this leaves
    // the model detached from one. The probe finds six readable locations, the very result that
    // reads as granted on this Mac in a normal run.
    testing::FixtureModel fixture{nullptr, [](Dependencies& services) {
                                      services.probeAccess = [] {
                                          return std::vector<ProtectedLocationAccess>(
                                              6, location("/home/l", AccessState::readable));
                                      };
                                  }};
    AppModel& model = *fixture.model;
    ASSERT_TRUE(model.helperDetached());
    testing::RecordingLinks links;
    AppActivation activation;
    ScopeScreen screen{model, links, activation};
    screen.resize(1100, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    HelperCard& helper = screen.helperCard();
    // The status may arrive after the window is up, so it is waited for, and a timeout prints the
    // text that was there instead.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return helper.statusLabel().text() == "Not used in validation mode: the helper is never contacted"; },
        30'000))
        << helper.statusLabel().text().toStdString();
    for (ThemedButton* button : {&helper.installButton(), &helper.loginItemsButton(), &helper.recheckButton(),
                                 &helper.testButton(), &helper.uninstallButton()}) {
        // The buttons are hidden, not just disabled, since none of them has a use without a
        // helper.
        EXPECT_FALSE(button->isVisibleTo(&screen)) << button->text().toStdString();
    }
    AccessCard& access = screen.accessCard();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return access.statusLabel().text() == "Every protected location in the fixture home is readable"; },
        30'000))
        << access.statusLabel().text().toStdString();
    // This test has no fixture class to clean up after it, so pending work is finished here,
    // before the screen and the model go out of scope.
    testing::settle();
}

}  // namespace
}  // namespace qm
