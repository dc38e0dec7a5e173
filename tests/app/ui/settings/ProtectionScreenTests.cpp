/*
 * Drives the protection screen over a model built on a fixture home and compares what the widgets
 * show with the model's state and the files it saves. The fixture puts its own folder chooser and
 * absence check into the model's services, so a test picks the folder a click returns and the
 * moment the disk answers. Clicks change widgets and model first and the files later, which is why
 * file contents are read only after testing::settle. The presence tests hold the absence check,
 * look at the list while it waits, then release the calls in a chosen order.
 */
#include <gtest/gtest.h>

#include <QAccessible>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "app/model/PathPresence.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/settings/AlwaysKeepCard.h"
#include "app/ui/settings/ProtectionProfileCard.h"
#include "app/ui/settings/ProtectionScreen.h"
#include "core/catalog/L.h"
#include "support/FileContents.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/GuiStallDetector.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Member order matters here. The services lambda uses chooser and slowDisk, so both come before
// the fixture, and the screen keeps to the end because it is built from the model and the links.
// Destruction runs backwards, so the screen goes first.
class ProtectionScreenTest : public ::testing::Test {
protected:
    // Shared with the model's services, so an answer set after the model is built still decides
    // what the next click gets.
    std::shared_ptr<testing::FakeFolderChooser> chooser = std::make_shared<testing::FakeFolderChooser>();
    // The presence check looks at the disk as it starts, then waits while the slow disk holds it.
    testing::HeldCalls slowDisk;
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      services.folderChooser = chooser;
                                      services.pathIsAbsent = [this](const std::string& path) {
                                          // The answer is fixed before the call can be held. With
                                          // the two steps swapped, a held check would see folders
                                          // made later, and the test of late answers would prove
                                          // nothing.
                                          const bool absent = PathPresence::isAbsent(path);
                                          slowDisk.pass();
                                          return absent;
                                      };
                                  }};
    AppModel& model = *fixture.model;
    testing::RecordingLinks links;
    ProtectionScreen screen{model, links};
    ProtectionProfileCard& profile = screen.profileCard();
    AlwaysKeepCard& alwaysKeep = screen.alwaysKeepCard();

    // Saves still running would write into the fixture tree while it goes.
    void TearDown() override {
        // Held calls go first, so that none is still waiting in pass when the remaining work is
        // settled.
        slowDisk.releaseAll();
        testing::settle();
    }

    std::string home() const { return model.user().homeDirectory; }
    // The settings file's bytes, or "(none)" while no file was written.
    std::string settingsBytes() const {
        // The path comes from the model's own store. A missing file gives a text of its own, so it
        // never compares equal to an empty file.
        const std::string path = model.settingsStore()->fileURL();
        return fs::exists(path) ? testing::contentsOf(path) : "(none)";
    }
    // Counted from the groups instead of written as a number, so a rule added to the catalog does
    // not break the expectations.
    std::size_t ruleCount() const {
        std::size_t count = 0;
        for (const auto& [category, rules] : ProtectionProfileCard::ruleGroups(model)) count += rules.size();
        return count;
    }
    // The line under each entry's path, in the list's order.
    QStringList detailLines() const {
        QStringList lines;
        for (QLabel* label : alwaysKeep.rows().findChildren<QLabel*>()) {
            // An entry has two labels, the path in a MiddleElidedLabel and the detail in a plain
            // one. Another plain label in the rows would shift the indexes the tests use.
            if (!qobject_cast<MiddleElidedLabel*>(label)) lines << label->text();
        }
        return lines;
    }
    // The answer has to be in place before the click. Nothing is settled here, so a caller can
    // look at the list while the check is still held.
    void addAlwaysKeep(const std::string& path) {
        chooser->answer = path;
        alwaysKeep.addFolderButton().click();
    }
    // Shows the screen again, as coming back to it does.
    void showAgain() {
        // Calling show on a visible widget does nothing in Qt, so the screen has to be hidden
        // first to be shown anew.
        screen.hide();
        screen.show();
    }
};

TEST_F(ProtectionScreenTest, GroupsFollowTheCategoryOrderAndCountTheSwitchesThatAreOn) {
    const auto groups = ProtectionProfileCard::ruleGroups(model);
    ASSERT_FALSE(groups.empty());
    // Strictly less, so a category split over two groups fails as well as a wrong order.
    for (std::size_t index = 1; index < groups.size(); ++index) EXPECT_LT(groups[index - 1].first, groups[index].first);
    const std::size_t all = ruleCount();
    // Every rule is on but the archive hints.
    EXPECT_EQ(profile.rulesOnLabel().text(), QString("%1 rules on").arg(all - 1));
    for (const auto& [category, rules] : groups) {
        // The badge reads switches on over rules in the group: five rules with one off give 4/5.
        const auto on = std::count_if(rules.begin(), rules.end(), [](const auto& rule) { return rule.isEnabled; });
        EXPECT_EQ(profile.groupBadge(category)->text(), QString("%1/%2").arg(on).arg(rules.size()));
    }

    AppSettings settings = model.settings();
    for (const auto& [category, rules] : groups) {
        for (const auto& rule : rules) settings.protectionRuleOverrides[rule.id] = false;
    }
    // The settings go straight into the model without a click, so the labels have to follow the
    // model's change by themselves.
    testAccess(model).setSettings(settings);
    EXPECT_EQ(profile.rulesOnLabel().text(), "0 rules on");
    EXPECT_EQ(profile.groupBadge(groups[0].first)->text(), QString("0/%1").arg(groups[0].second.size()));
    // The copy still has the other rules off, so exactly one is on now. One takes the singular,
    // while zero above takes the plural.
    settings.protectionRuleOverrides[groups[0].second[0].id] = true;
    testAccess(model).setSettings(settings);
    EXPECT_EQ(profile.rulesOnLabel().text(), "1 rule on");
    EXPECT_TRUE(profile.ruleSwitch(groups[0].second[0].id)->isChecked());
}

TEST_F(ProtectionScreenTest, TurningARuleOffAsksAndKeepOnOrEscapeLeavesTheSettingsFileAsItWas) {
    // An edit that changes nothing, settled before the snapshot, so that whatever a save writes by
    // itself is already in the bytes compared at the end.
    model.saveSettings([](AppSettings&) {});
    testing::settle();
    const std::string before = settingsBytes();
    const ProtectionRule rule = ProtectionProfileCard::ruleGroups(model).front().second.front();
    // The group's toggle reads as a button that shows and hides its rules.
    QAccessibleInterface* disclosure = QAccessible::queryAccessibleInterface(profile.groupDisclosure(rule.category));
    EXPECT_EQ(disclosure->role(), QAccessible::Button);
    EXPECT_TRUE(disclosure->state().expandable);
    EXPECT_FALSE(disclosure->state().expanded);
    profile.groupDisclosure(rule.category)->click();
    EXPECT_TRUE(disclosure->state().expanded);
    QCheckBox& toggle = *profile.ruleSwitch(rule.id);
    ASSERT_TRUE(toggle.isChecked());

    // Key_unknown marks the round that clicks Keep On; the other two rounds press the key. Each
    // round needs the switch on again, so the loop also shows that declining leaves the question
    // ready to be asked once more.
    for (const Qt::Key answer : {Qt::Key_unknown, Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(answer == Qt::Key_Escape ? "Escape" : answer == Qt::Key_Return ? "Return" : "Keep On");
        toggle.click();
        // A plain check box flips as soon as it is clicked. Finding it still checked shows that
        // the card holds the change back while the question is open.
        EXPECT_TRUE(toggle.isChecked()) << "the switch waits for the answer";
        ASSERT_TRUE(profile.pendingDisable());
        EXPECT_EQ(profile.pendingDisable()->id, rule.id);
        QMessageBox* box = profile.turnOffConfirmation();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Turn off this protection rule?");
        EXPECT_EQ(box->windowTitle(), "Tide Well");
        EXPECT_TRUE(
            box->informativeText().startsWith("“" + model.localizer().qtext(rule.reason) + "” stops protecting"));
        QPushButton* keepOn = testing::buttonOf(*box, "Keep On");
        QPushButton* turnOff = testing::buttonOf(*box, "Turn Off");
        ASSERT_TRUE(keepOn && turnOff);
        // Turning a rule off is never a reflexive answer: Return and Escape both keep it on.
        EXPECT_TRUE(keepOn->isDefault());
        // An auto-default button becomes the default when it takes focus. With that off, moving to
        // Turn Off with Tab does not make Return choose it.
        EXPECT_FALSE(turnOff->isDefault() || keepOn->autoDefault() || turnOff->autoDefault());
        if (answer == Qt::Key_unknown) {
            keepOn->click();
        } else {
            // The key goes to the box and not to a button, so it is the dialog's own handling of
            // Return and Escape that answers.
            QTest::keyClick(box, answer);
        }
        // The rule and the dialog may be cleared a little after the answer. The checks that follow
        // repeat the condition so that a failure tells which of the two stayed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !profile.pendingDisable() && profile.turnOffConfirmation() == nullptr; }, 30'000));
        EXPECT_FALSE(profile.pendingDisable());
        EXPECT_EQ(profile.turnOffConfirmation(), nullptr);
        EXPECT_TRUE(toggle.isChecked());
        EXPECT_FALSE(model.alert());
    }
    testing::settle();
    EXPECT_EQ(settingsBytes(), before);
    // An override of true would also keep the rule on, but declining must leave no entry at all.
    EXPECT_FALSE(model.settings().protectionRuleOverrides.contains(rule.id));
}

TEST_F(ProtectionScreenTest, TurnOffStoresTheSwitchAndTurningOnNeverAsks) {
    // Copies the pair, so the rules do not depend on how long the returned groups live.
    const auto [category, rules] = ProtectionProfileCard::ruleGroups(model).front();
    const std::string badgeBefore = profile.groupBadge(category)->text().toStdString();
    QCheckBox& toggle = *profile.ruleSwitch(rules.front().id);
    toggle.click();
    testing::buttonOf(*profile.turnOffConfirmation(), "Turn Off")->click();
    EXPECT_FALSE(toggle.isChecked());
    // Read before settling: the model has the new value at once, and only the file needs the wait
    // below.
    EXPECT_EQ(model.settings().protectionRuleOverrides.at(rules.front().id), false);
    EXPECT_EQ(model.alert(), L::alert::protectionRuleTurnedOff());
    EXPECT_NE(profile.groupBadge(category)->text().toStdString(), badgeBefore);
    testing::settle();
    EXPECT_NE(settingsBytes().find(rules.front().id), std::string::npos);

    // Clears the alert from turning off, so that the last check can only find one raised by
    // turning on.
    model.setAlert(std::nullopt);
    toggle.click();
    EXPECT_EQ(profile.turnOffConfirmation(), nullptr);
    EXPECT_TRUE(toggle.isChecked());
    // Turning on again stores an explicit true; the entry is not removed.
    EXPECT_EQ(model.settings().protectionRuleOverrides.at(rules.front().id), true);
    EXPECT_FALSE(model.alert());
}

TEST_F(ProtectionScreenTest, EntriesShowTheirShortenedPathNoteDateAndWhetherTheyAreStillThere) {
    EXPECT_TRUE(alwaysKeep.emptyLabel().isVisibleTo(&screen));
    fs::create_directories(home() + "/Music");
    // A sibling folder whose name begins with the home's name. For a home of /a/h it is
    // /a/hx/Kits, which must stay whole; shortening by bare text prefix would show ~x/Kits.
    fs::create_directories(home() + "x/Kits");
    chooser->answer = std::nullopt;
    alwaysKeep.addFolderButton().click();
    // Comparing the whole list also shows that the panel was opened just once.
    EXPECT_EQ(chooser->prompts, std::vector<std::string>{"Always Keep"});
    EXPECT_EQ(chooser->startFolders, std::vector<std::string>{home()});
    testing::settle();
    EXPECT_TRUE(model.exclusions().empty()) << "a cancelled panel adds nothing";

    for (const std::string& path : {home() + "/Music", home() + "x/Kits", home() + "/Gone"}) {
        chooser->answer = path;
        alwaysKeep.addFolderButton().click();
        // Each addition finishes before the next, so the entries stand in the order the indexes
        // below expect.
        testing::settle();
    }
    ASSERT_EQ(model.exclusions().size(), 3U);
    EXPECT_FALSE(alwaysKeep.emptyLabel().isVisibleTo(&screen));
    const QList<QLabel*> labels = alwaysKeep.rows().findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* label : labels) {
        if (auto* elided = qobject_cast<MiddleElidedLabel*>(label)) {
            // The label may shorten what it draws to fit its width, so the full text is compared.
            texts << elided->fullText();
        } else {
            texts << label->text();
        }
    }
    // Three entries with two labels each: even indexes hold paths, odd ones the detail lines.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts[0], "~/Music");
    EXPECT_TRUE(texts[1].startsWith("added ")) << texts[1].toStdString();
    EXPECT_FALSE(texts[1].contains("not present"));
    EXPECT_EQ(texts[2], QString::fromStdString(home() + "x/Kits"));
    EXPECT_EQ(texts[4], "~/Gone");
    EXPECT_TRUE(texts[5].endsWith(" · not present now (kept)")) << texts[5].toStdString();

    const auto removes = alwaysKeep.rows().findChildren<ThemedButton*>();
    ASSERT_EQ(removes.size(), 3);
    // Index 1 is the Kits entry. Once it is gone, Gone moves from index 2 to 1, and it stays
    // listed although its folder does not exist.
    removes[1]->click();
    testing::settle();
    ASSERT_EQ(model.exclusions().size(), 2U);
    EXPECT_EQ(model.exclusions()[1].path, home() + "/Gone");
}

TEST_F(ProtectionScreenTest, ASlowPresenceCheckLeavesTheGuiFreeAndShowsCheckingUntilItAnswers) {
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    fs::create_directories(home() + "/Music");
    addAlwaysKeep(home() + "/Music");
    // The disk is still free here, so Music has a known answer before the hold begins.
    testing::settle();
    ASSERT_EQ(detailLines().size(), 1);
    EXPECT_FALSE(detailLines()[0].contains(" · ")) << detailLines()[0].toStdString();

    slowDisk.hold();
    // Started before the click, so the gap it measures covers the click and the whole time the
    // check is held.
    testing::GuiStallDetector stalls;
    addAlwaysKeep(home() + "/Gone");
    // Without this wait the lines could be read before the check has started.
    ASSERT_TRUE(slowDisk.awaitArrivals(1));
    // Runs the event loop while the check is held, which gives a blocked GUI the time to show up
    // as a gap.
    QTest::qWait(100);
    ASSERT_EQ(detailLines().size(), 2);
    EXPECT_FALSE(detailLines()[0].contains(" · ")) << "a known path keeps its last answer";
    EXPECT_TRUE(detailLines()[1].endsWith(" · checking that it is there…")) << detailLines()[1].toStdString();

    slowDisk.releaseAll();
    EXPECT_TRUE(QTest::qWaitFor([this] { return detailLines()[1].endsWith(" · not present now (kept)"); }, 30'000))
        << detailLines()[1].toStdString();
    EXPECT_FALSE(detailLines()[0].contains(" · "));
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
}

TEST_F(ProtectionScreenTest, AnOlderPresenceAnswerThatArrivesAfterANewerOneChangesNothing) {
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    addAlwaysKeep(home() + "/Music");
    testing::settle();
    ASSERT_TRUE(detailLines()[0].endsWith(" · not present now (kept)")) << detailLines()[0].toStdString();

    slowDisk.hold();
    // This check starts while the folder is missing, so it carries the answer absent until it is
    // released.
    showAgain();
    ASSERT_TRUE(slowDisk.awaitArrivals(1));
    fs::create_directories(home() + "/Music");
    showAgain();
    ASSERT_TRUE(slowDisk.awaitArrivals(2));
    // Calls are released by order of arrival: 1 is the newer check, which found the folder, and 0
    // the older one.
    slowDisk.release(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !detailLines()[0].contains("not present"); }, 30'000));
    slowDisk.release(0);
    // Gives the late answer time to be delivered; without it the last check could pass before the
    // old answer came in.
    testing::settle();
    EXPECT_FALSE(detailLines()[0].contains("not present")) << "the folder is back";
}

TEST_F(ProtectionScreenTest, AnUnreadableListOffersItsThreeActionsAndNoAddition) {
    const std::string file = model.exclusionStore()->fileURL();
    fs::create_directories(fs::path(file).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // model reads them.
    std::ofstream(file, std::ios::trunc) << "{ damaged";
    bool done = false;
    model.retryAlwaysKeep([&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30'000));
    ASSERT_TRUE(model.exclusionProblem());

    EXPECT_FALSE(alwaysKeep.addFolderButton().isEnabled());
    EXPECT_TRUE(alwaysKeep.unreadableLabel().isVisibleTo(&screen));
    EXPECT_TRUE(alwaysKeep.unreadableLabel().text().startsWith(
        "Your Always keep list could not be read, so Tide Well removes nothing until it can"));
    EXPECT_FALSE(alwaysKeep.emptyLabel().isVisibleTo(&screen)) << "even without entries";
    for (ThemedButton* button :
         {&alwaysKeep.tryAgainButton(), &alwaysKeep.showFileButton(), &alwaysKeep.startNewListButton()}) {
        EXPECT_TRUE(button->isVisibleTo(&screen) && button->isEnabled());
    }
    EXPECT_TRUE(alwaysKeep.startNewListButton().destructive());

    alwaysKeep.showFileButton().click();
    EXPECT_EQ(links.revealed, std::vector<std::string>{file});

    // Emptied first, so the alert found below comes from Try Again.
    model.setAlert(std::nullopt);
    alwaysKeep.tryAgainButton().click();
    testing::settle();
    EXPECT_EQ(model.alert(), L::alert::alwaysKeepStillUnreadable(*model.exclusionProblem()));

    alwaysKeep.startNewListButton().click();
    QMessageBox* box = alwaysKeep.newListConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Start a new Always keep list?");
    testing::buttonOf(*box, "Cancel")->click();
    testing::settle();
    // The damaged bytes are still there after both trying again and cancelling; only the confirmed
    // new list below replaces them.
    EXPECT_EQ(testing::contentsOf(file), "{ damaged");
    EXPECT_TRUE(model.exclusionProblem());

    alwaysKeep.startNewListButton().click();
    testing::buttonOf(*alwaysKeep.newListConfirmation(), "Start a New List")->click();
    testing::settle();
    EXPECT_FALSE(model.exclusionProblem());
    EXPECT_TRUE(alwaysKeep.addFolderButton().isEnabled());
    EXPECT_FALSE(alwaysKeep.unreadableLabel().isVisibleTo(&screen));
    EXPECT_TRUE(alwaysKeep.emptyLabel().isVisibleTo(&screen));
}

TEST_F(ProtectionScreenTest, TabReachesEveryControlAndEachHasAName) {
    screen.resize(1000, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Opens one group, so that its rule switches take part in the check as well.
    profile.groupDisclosure(ProtectionCategory::musicProduction)->click();
    for (const std::string& problem : testing::keyboardAndAccessibilityProblems(screen)) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace qm
