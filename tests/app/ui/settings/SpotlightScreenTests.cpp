/*
 * Runs the Spotlight screen on a fixture model whose volume list is empty, so the cards come from
 * what a test puts into the model through testAccess. A test shows the screen, lets its own
 * reading end, sets volumes, a brake or a pending request, and then reads the cards, notices and
 * confirmation sheet. The request path runs from a card's button through the sheet's tick and
 * request button to the model, and from there to the fake authenticator, whose request count tells
 * whether a password would have been asked for. The last test builds its own model without a
 * helper and checks that the same path ends before the authenticator.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/ui/kit/Card.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/settings/SpotlightRebuildSheet.h"
#include "app/ui/settings/SpotlightScreen.h"
#include "app/ui/settings/SpotlightVolumeCard.h"
#include "core/catalog/L.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

// Builds one volume status from the few values the tests vary. The mount point follows from the
// name, so "Data" gives "/Volumes/Data", which the confirmation sheet quotes. An indexing value of
// nullopt stands for a state that is not known, and a size of nullopt leaves indexSize empty,
// which the card shows as "Unavailable".
SpotlightVolumeStatus status(const std::string& name, std::optional<bool> indexing, bool internal = true,
                             std::optional<std::uint64_t> size = std::nullopt) {
    return {.volume = {.mountPoint = "/Volumes/" + name, .name = name, .isInternal = internal},
            .indexingEnabled = indexing,
            .statusText = L::spotlight::statusEnabled(),
            .indexSize = size ? std::optional<ByteCount>(ByteCount{*size}) : std::nullopt,
            .indexSizeNote = L::spotlight::indexSizeNoteMeasuredDirectly(),
            .observedActivity = L::spotlight::activityNone()};
}

// Members are built in the order they are declared and destroyed in reverse. The authenticator
// stands before the fixture because the lambda reads it through this, and the screen stands last
// because it uses the model the fixture holds. Moving the screen up would bind it to a model that
// does not exist yet.
class SpotlightScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeAuthenticator> authenticator = std::make_shared<testing::FakeAuthenticator>();
    // A run with a helper to ask (a validation run has none: its own test below).
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      // An empty list makes the screen's own reading of the
                                      // volumes find nothing, so it adds no card from the machine
                                      // the tests run on.
                                      services.volumes = [] { return std::vector<VolumeInfo>{}; };
                                      services.authenticator = authenticator;
                                      services.helper = std::make_shared<testing::FakeHelper>();
                                      // The service takes the helper assigned just above, so that
                                      // assignment has to come first; the other way round it would
                                      // get whatever the dependencies held before.
                                      services.spotlight = std::make_shared<SpotlightService>(
                                          services.tools, services.processInspector, services.helper);
                                  }};
    AppModel& model = *fixture.model;
    SpotlightScreen screen{model};

    void TearDown() override { testing::settle(); }

    // Shows the screen, lets its reading of the (no) volumes end, then lists these.
    void show(std::vector<SpotlightVolumeStatus> volumes) {
        screen.resize(1000, 800);
        screen.show();
        // A failed ASSERT in a helper returns from the helper only, so the volumes are then not
        // set and the test goes on with an empty screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        testing::settle();
        // The volumes are set after the settling because the screen's own reading ends with an
        // empty list, which could otherwise arrive later and replace them.
        testAccess(model).setSpotlight(std::move(volumes));
    }
    void brake(std::optional<CleanupBrake> brake) {
        // The brake is set at its source, not in the model, so the test also covers the way it
        // travels to the widgets. The wait runs the event loop for 20 ms to let the change arrive.
        fixture.brake->setBrake(std::move(brake));
        QTest::qWait(20);
    }
    SpotlightRebuildSheet& pressRebuild(std::size_t card) {
        // The confirmation is expected as soon as click() returns, without a turn of the event
        // loop. at() throws for an index past the last card instead of reading beyond the list.
        screen.cards().at(card)->rebuildButton().click();
        EXPECT_NE(screen.confirmation(), nullptr);
        return *screen.confirmation();
    }
};

TEST_F(SpotlightScreenTest, WithoutVolumesOnlyTheNotesAndTheOutcomeShow) {
    show({});
    EXPECT_TRUE(screen.cards().empty());
    // isVisibleTo(&screen) asks whether the row would show if the screen did, so the answer
    // depends on the row's own state and not on the window's.
    EXPECT_FALSE(screen.loadingRow().isVisibleTo(&screen));
    EXPECT_FALSE(screen.messageLabel().isVisibleTo(&screen));
    QStringList notes;
    for (QLabel* line : screen.notesCard().findChildren<QLabel*>()) notes << line->text();
    // Seven labels are the heading at index 0 and six lines after it. A note added to or taken
    // from the card changes this number.
    EXPECT_EQ(notes.size(), 7);
    EXPECT_EQ(notes[0], "Good to know");
    EXPECT_EQ(notes[1],
              "• Search-result category checkboxes (System Settings > Spotlight) and excluded indexing "
              "locations (Search Privacy) are different settings.");

    testAccess(model).setSpotlightMessage(LocalizedMessage::verbatim("Rebuild requested."));
    testAccess(model).setSpotlightLoading(true);
    EXPECT_TRUE(screen.messageLabel().isVisibleTo(&screen));
    EXPECT_EQ(screen.messageLabel().text(), "Rebuild requested.");
    EXPECT_TRUE(screen.loadingRow().isVisibleTo(&screen));
    // Showing the screen again reads the volumes again, which clears the outcome.
    screen.hide();
    // The message set above must be gone right after show(), so the clearing belongs to the start
    // of the new reading and does not wait for its result.
    screen.show();
    EXPECT_FALSE(screen.messageLabel().isVisibleTo(&screen));
}

TEST_F(SpotlightScreenTest, EachVolumeCardSaysWhatIsKnownOfItsIndex) {
    // The first volume has each value known. The second has neither an indexing state nor a size
    // and is external, which covers the other symbol and the fallback text.
    show({status("Macintosh HD", true, true, 1'234'000), status("Samples", std::nullopt, false)});
    const auto cards = screen.cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->nameLabel().text(), "Macintosh HD");
    // The symbol is drawn by a label inside the name label, and its name is read from that child's
    // "symbol" property.
    EXPECT_EQ(cards[0]->nameLabel().findChild<QLabel*>()->property("symbol").toString(), "internaldrive");
    EXPECT_EQ(cards[1]->nameLabel().findChild<QLabel*>()->property("symbol").toString(), "externaldrive");
    EXPECT_EQ(cards[0]->indexingRow().valueLabel().text(), "Indexing enabled");
    // Sizes are in decimal units: 1,234,000 bytes are 1.234 MB, shown with two decimals.
    EXPECT_EQ(cards[0]->indexSizeRow().valueLabel().text(), "1.23 MB");
    EXPECT_EQ(cards[1]->indexSizeRow().valueLabel().text(), "Unavailable");
    for (const SpotlightVolumeCard* card : cards) {
        EXPECT_EQ(card->activityRow().keyLabel().text(), "Observed activity");
        // status() passes activityNone(), and the text for it is "Unknown": seeing no activity is
        // not reported as the index being idle.
        EXPECT_EQ(card->activityRow().valueLabel().text(), "Unknown");
    }
    EXPECT_EQ(cards[1]->rebuildButton().text(), "Rebuild Index for ‘Samples’");
    EXPECT_TRUE(cards[1]->rebuildButton().destructive());
}

TEST_F(SpotlightScreenTest, RebuildIsRefusedWhileIndexingIsOffARequestIsPendingOrTheBrakeHolds) {
    // Three brakes differ in reach: one for the whole version, one for the Spotlight source and
    // one for another source, which must leave this screen alone.
    const auto paused = CleanupBrake{.wholeVersion = LocalizedMessage::verbatim("Removals are paused."), .sources = {}};
    const auto spotlightOnly = CleanupBrake{
        .wholeVersion = std::nullopt, .sources = {{ProviderID::spotlight, LocalizedMessage::verbatim("Not now.")}}};
    const auto dockerOnly = CleanupBrake{.wholeVersion = std::nullopt,
                                         .sources = {{ProviderID("docker"), LocalizedMessage::verbatim("x")}}};
    // Each row gives the state of the first volume and what its card must then show. The notices
    // are independent of each other: in "off under a brake" both are visible, while "pending"
    // disables the button without either notice.
    const struct {
        const char* name;
        std::optional<bool> indexing;
        bool pending;
        std::optional<CleanupBrake> brake;
        bool enabled;
        const char* brakeNotice;  // none: hidden
        bool offNotice;
    } cases[] = {
        {"on", true, false, std::nullopt, true, nullptr, false},
        {"unknown counts as on", std::nullopt, false, std::nullopt, true, nullptr, false},
        {"off", false, false, std::nullopt, false, nullptr, true},
        {"pending", true, true, std::nullopt, false, nullptr, false},
        {"whole-version brake", true, false, paused, false, "Removals are paused.", false},
        {"Spotlight brake", std::nullopt, false, spotlightOnly, false, "Not now.", false},
        {"another source's brake", true, false, dockerOnly, true, nullptr, false},
        {"off under a brake", false, false, paused, false, "Removals are paused.", true},
    };
    show({});
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        brake(test.brake);
        testAccess(model).setSpotlightApprovalPending(test.pending);
        // The second volume is on in each case, so its button can only be held back by something
        // that covers the whole screen.
        testAccess(model).setSpotlight({status("Data", test.indexing), status("Other", true)});
        QTest::qWait(1);
        // The card is fetched again in each round, after the volumes are set, because a new list
        // may come with new cards and a reference from an earlier round could then dangle.
        const SpotlightVolumeCard& card = *screen.cards().front();
        EXPECT_EQ(card.rebuildButton().isEnabled(), test.enabled);
        EXPECT_EQ(card.brakeNotice().isVisibleTo(&screen), test.brakeNotice != nullptr);
        if (test.brakeNotice) {
            EXPECT_EQ(card.brakeNotice().text(), test.brakeNotice);
            // A brake covers every volume.
            EXPECT_FALSE(screen.cards().back()->rebuildButton().isEnabled());
        }
        EXPECT_EQ(card.indexingOffNotice().isVisibleTo(&screen), test.offNotice);
    }
    // A pending request that ends gives the buttons back to their own rule.
    brake(std::nullopt);
    testAccess(model).setSpotlightApprovalPending(true);
    testAccess(model).setSpotlightApprovalPending(false);
    // The last case left "Data" with indexing off, so its button stays disabled by its own rule.
    // "Other" is on, which makes it the card whose button can come back.
    EXPECT_TRUE(screen.cards().back()->rebuildButton().isEnabled());
}

TEST_F(SpotlightScreenTest, TheConfirmationAsksForATickBeforeTheRequest) {
    show({status("Data", true), status("Backup Disk", true, false)});
    SpotlightRebuildSheet& sheet = pressRebuild(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.titleLabel().text(), "Rebuild the Spotlight index for ‘Data’?");
    EXPECT_TRUE(sheet.messageLabel().text().startsWith("Only the volume at /Volumes/Data is affected."));
    EXPECT_EQ(sheet.understoodLabel().text(),
              "I understand this affects ‘Data’ only and that searches may be incomplete for a while.");
    EXPECT_EQ(sheet.understoodBox().accessibleName(), sheet.understoodLabel().text());
    ThemedButton& request = sheet.requestButton();
    EXPECT_EQ(request.text(), "Request Rebuild of ‘Data’");
    // A push button in a dialog is an auto-default button unless told otherwise, and Return would
    // then press it. Both properties are checked because either one would let Return send the
    // request.
    EXPECT_FALSE(request.autoDefault());
    EXPECT_FALSE(request.isDefault());
    EXPECT_FALSE(request.isEnabled());
    sheet.understoodBox().click();
    EXPECT_TRUE(request.isEnabled());
    // The text ticks and unticks the box too.
    QTest::mouseClick(&sheet.understoodLabel(), Qt::LeftButton);
    // The box was ticked by the click above, so this click on the text has to untick it, which
    // disables the request again.
    EXPECT_FALSE(request.isEnabled());

    // The tick is set once here and must outlast both the pending request and the brake: each time
    // the obstacle goes, the request button comes back without a second tick.
    sheet.understoodBox().click();
    testAccess(model).setSpotlightApprovalPending(true);
    EXPECT_FALSE(request.isEnabled());
    testAccess(model).setSpotlightApprovalPending(false);
    EXPECT_TRUE(request.isEnabled());
    brake(CleanupBrake{.wholeVersion = std::nullopt,
                       .sources = {{ProviderID::spotlight, LocalizedMessage::verbatim("Not now.")}}});
    EXPECT_FALSE(request.isEnabled());
    brake(std::nullopt);
    EXPECT_TRUE(request.isEnabled());
    // Return in the box does not send the request.
    QTest::keyClick(&sheet.understoodBox(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());

    // Cancelled, then asked for another volume: the box starts unticked again.
    sheet.cancelButton().click();
    // The sheet is still read through the old reference, so cancelling has to hide it at once but
    // must not delete it before the event loop runs.
    EXPECT_FALSE(sheet.isVisible());
    SpotlightRebuildSheet& next = pressRebuild(1);
    EXPECT_EQ(next.titleLabel().text(), "Rebuild the Spotlight index for ‘Backup Disk’?");
    EXPECT_FALSE(next.understoodBox().isChecked());
    EXPECT_FALSE(next.requestButton().isEnabled());
    QTest::keyClick(&next, Qt::Key_Escape);
    EXPECT_FALSE(next.isVisible());
    // Two sheets were opened and left, one by its button and one by Escape, and neither may have
    // reached the authenticator.
    EXPECT_EQ(authenticator->requests(), 0);
    EXPECT_FALSE(model.spotlightApprovalPending());
}

TEST_F(SpotlightScreenTest, RequestHandsTheVolumeToTheModelAndShowsItsOutcome) {
    // A cancelled authentication lets the request go all the way to the authenticator and back
    // without a rebuild being started.
    authenticator->outcome = AuthenticationOutcome{AuthenticationOutcome::Cancelled{}};
    show({status("Data", true)});
    SpotlightRebuildSheet& sheet = pressRebuild(0);
    sheet.understoodBox().click();
    sheet.requestButton().click();
    EXPECT_FALSE(sheet.isVisible());
    // Checked before the event loop runs again: the click itself has to mark the request as
    // pending, which closes the gap for a second press.
    EXPECT_TRUE(model.spotlightApprovalPending());
    EXPECT_FALSE(screen.cards().front()->rebuildButton().isEnabled());
    // The 30 seconds are a ceiling, not a delay; qWaitFor returns as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.spotlightApprovalPending(); }, 30'000));
    EXPECT_EQ(authenticator->requests(), 1);
    ASSERT_TRUE(model.spotlightMessage().has_value());
    // The expected text is made from the model's own message, so the test checks that the screen
    // passes it on and does not depend on its wording.
    EXPECT_EQ(screen.messageLabel().text(), model.localizer().qtext(*model.spotlightMessage()));
    EXPECT_TRUE(screen.messageLabel().isVisibleTo(&screen));
    EXPECT_TRUE(screen.cards().front()->rebuildButton().isEnabled());
}

TEST_F(SpotlightScreenTest, KeyboardReachesEveryControlAndEachHasAName) {
    // One volume on and one off put an enabled and a disabled rebuild button on the screen,
    // together with the notice for indexing that is off.
    show({status("Data", true), status("Samples", false, false)});
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(screen), std::vector<std::string>{});
    SpotlightRebuildSheet& sheet = pressRebuild(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The tick enables the request button, so the check meets the sheet with that button in use.
    sheet.understoodBox().click();
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(sheet), std::vector<std::string>{});
}

// A validation run never contacts the helper, which alone can rebuild an index: every card says
// so and offers no rebuild, and a request that comes anyway is refused before any password.
TEST(SpotlightValidationRunTest, RebuildIsUnavailableAndSaidSoBeforeAnythingIsAsked) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    testing::FixtureModel fixture{nullptr, [&authenticator](Dependencies& services) {
                                      services.volumes = [] { return std::vector<VolumeInfo>{}; };
                                      services.authenticator = authenticator;
                                  }};
    AppModel& model = *fixture.model;
    SpotlightScreen screen{model};
    screen.resize(1000, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    testing::settle();
    testAccess(model).setSpotlight({status("Macintosh HD", true), status("Samples", std::nullopt, false)});
    ASSERT_EQ(screen.cards().size(), 2u);
    for (SpotlightVolumeCard* card : screen.cards()) {
        EXPECT_FALSE(card->rebuildButton().isEnabled());
        EXPECT_TRUE(card->helperUnusedNotice().isVisibleTo(card));
        EXPECT_EQ(card->helperUnusedNotice().text(),
                  "Rebuild Index is unavailable in validation mode: the helper is never contacted.");
    }

    bool done = false;
    // The model is called directly, because the disabled buttons leave no way to it through the
    // screen. The callback has to run for a refusal too, otherwise the wait below runs out.
    model.rebuildSpotlightIndex(status("Macintosh HD", true).volume, [&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30'000));
    EXPECT_EQ(authenticator->requests(), 0);
    // The reason is nested in the general failure message, so both parts have to match.
    EXPECT_EQ(model.spotlightMessage(), L::model::spotlightRebuildFailed(L::spotlight::errorHelperUnavailable()));
    testing::settle();
}

}  // namespace
}  // namespace qm
