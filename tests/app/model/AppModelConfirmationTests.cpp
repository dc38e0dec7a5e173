/*
 * Confirms plans against an authenticator with a fixed answer and checks whether the model asks,
 * what note it leaves on the sheet and whether the plan goes on. A confirmation first checks that
 * the plan may run, then refreshes the brake, then prompts, and only a success emits
 * planAuthenticated. The counts of refreshes and prompts therefore tell how far an attempt got.
 * Work continues after confirmPlan returns, so tests wait for cleanupApprovalPending to turn false
 * before they read the outcome.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QTest>

#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

// Answers every check with one outcome and counts them; called on the model's workers.
class CountingAuthenticator final : public Authenticating {
public:
    explicit CountingAuthenticator(AuthenticationOutcome outcome) : outcome_(std::move(outcome)) {}
    BiometricsAvailability availability() override { return {}; }
    AuthenticationOutcome authenticate(const std::string& reason) override {
        lastReason = reason;
        // Raised after the reason is stored, so a thread that has seen the new count can also read
        // that reason.
        ++checks;
        return outcome_;
    }
    // Forwards the English text, so either overload counts one check and leaves the same kind of
    // reason.
    AuthenticationOutcome authenticate(const LocalizedMessage& reason) override { return authenticate(reason.english); }

    std::atomic<int> checks = 0;
    std::string lastReason;

private:
    AuthenticationOutcome outcome_;
};

// Builds an item whose source is both its provider and the end of its path: xcode gives provider
// xcode and id path:/nowhere/xcode. Different sources thus give different ids, and a brake or
// switched-off review can single out one item by its provider.
PlanItem itemOf(const std::string& source) {
    PlanItem item;
    item.id = CandidateID{"path:/nowhere/" + source};
    item.providerID = ProviderID(source);
    item.kind = CandidateKind{CandidateKind::Path{"/nowhere/" + source}};
    item.name = LocalizedMessage::verbatim(source);
    item.method = testing::trash;
    return item;
}

struct ConfirmFixture {
    // Cancelled by default, so a test that names no outcome cannot go on to a run.
    explicit ConfirmFixture(AuthenticationOutcome outcome = {AuthenticationOutcome::Cancelled{}})
        : authenticator(std::make_shared<CountingAuthenticator>(std::move(outcome))) {}

    // Must stay declared before the fixture: members are initialised in this order, and the
    // callback below hands this pointer to the services while the fixture is being built.
    std::shared_ptr<CountingAuthenticator> authenticator;
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) { services.authenticator = authenticator; }};
    AppModel& model = *fixture.model;

    // Shows the plan, confirms it and waits until the confirmation has ended.
    void confirm(const DeletionPlan& plan, int presses = 1) {
        // The plan has to be the one under review, as confirmPlan ignores any other.
        testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
        // The presses follow each other without events being handled in between, so a second one
        // arrives while the first is still pending.
        for (int press = 0; press < presses; ++press) model.confirmPlan(plan);
        // Waiting this way keeps Qt's events running, which lets the workers' answers reach the
        // model. A timeout here leaves only this helper; the test itself goes on and reports its
        // own failures too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cleanupApprovalPending(); }, 30'000));
    }
};

TEST(AppModelConfirmation, ConfirmingTwiceAsksOnceAndACancelledCheckRemovesNothing) {
    ConfirmFixture confirming;
    const DeletionPlan plan = testing::planOf({itemOf("browserCaches"), itemOf("xcode")});
    int authenticated = 0;
    QObject::connect(&confirming.model, &AppModel::planAuthenticated, [&] { ++authenticated; });

    confirming.confirm(plan, 2);

    EXPECT_EQ(confirming.authenticator->checks.load(), 1);
    EXPECT_EQ(confirming.authenticator->lastReason, "Confirm removing 2 reviewed items.");
    // The single refresh shows that the second press was dropped at the start, not merely before
    // the prompt.
    EXPECT_EQ(confirming.fixture.brake->refreshes.load(), 1);
    EXPECT_EQ(authenticated, 0);
    // Comparing the whole flow checks that the same plan is back under review, together with its
    // note.
    const PlanFlow expected{PlanFlow::Review{plan, L::model::authCancelled()}};
    EXPECT_EQ(confirming.model.flow(), expected);
    EXPECT_EQ(confirming.model.alertText(), std::nullopt);
    EXPECT_EQ(L::model::authCancelled().english, "Authentication was cancelled. Nothing was removed.");
}

TEST(AppModelConfirmation, EachOutcomeLeavesItsNote) {
    const struct Case {
        const char* name;
        AuthenticationOutcome outcome;
        std::optional<std::string> note;  // none: the plan goes on, with no note
    } cases[] = {
        {"succeeded", {AuthenticationOutcome::Succeeded{"Password"}}, std::nullopt},
        {"locked out",
         {AuthenticationOutcome::LockedOut{}},
         "Touch ID is locked; use your password. Nothing was removed."},
        {"failed",
         {AuthenticationOutcome::Failed{LocalizedMessage::verbatim("Wrong password.")}},
         "Wrong password. Nothing was removed."},
        {"unavailable",
         {AuthenticationOutcome::Unavailable{LocalizedMessage::verbatim("No password set.")}},
         "No password set. Nothing was removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model and authenticator for each case, so no flow, note or count is left from the
        // one before.
        ConfirmFixture confirming(c.outcome);
        const DeletionPlan plan = testing::planOf({itemOf("browserCaches")});
        std::vector<Uuid> authenticated;
        QObject::connect(&confirming.model, &AppModel::planAuthenticated,
                         [&](const DeletionPlan& confirmed) { authenticated.push_back(confirmed.id); });

        confirming.confirm(plan);

        EXPECT_EQ(confirming.authenticator->lastReason, "Confirm removing 1 reviewed item.");
        // Comparing the list of ids also catches a signal sent twice: success must give exactly
        // this plan's id, and any other outcome an empty list.
        EXPECT_EQ(authenticated, c.note ? std::vector<Uuid>{} : std::vector<Uuid>{plan.id});
        // A check that succeeded runs the plan, and the approval stays pending until its outcome.
        if (!c.note) {
            EXPECT_TRUE(std::holds_alternative<PlanFlow::Done>(confirming.model.flow()->value));
            continue;
        }
        const auto* review = std::get_if<PlanFlow::Review>(&confirming.model.flow()->value);
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(review->note->english, c.note);
    }
}

// A brake for one source of the plan that arrives with the refresh sends the plan back to review
// without a note and without a prompt.
TEST(AppModelConfirmation, ABrakeArrivingDuringTheRefreshStopsBeforeThePrompt) {
    ConfirmFixture confirming;
    // The callback is stored in the brake itself, so it holds a plain pointer; a shared one would
    // make the brake keep itself alive.
    confirming.fixture.brake->onRefresh = [brake = confirming.fixture.brake.get()] {
        // Only xcode is paused, yet the whole plan goes back, including the browserCaches item.
        brake->replaceBrake(CleanupBrake{.sources = {{"xcode", LocalizedMessage::verbatim("Paused.")}}});
    };
    const DeletionPlan plan = testing::planOf({itemOf("browserCaches"), itemOf("xcode")});

    confirming.confirm(plan);

    // No check at all means the brake stopped the plan; a cancelled prompt would have counted one
    // and left a note.
    EXPECT_EQ(confirming.authenticator->checks.load(), 0);
    EXPECT_EQ(confirming.model.flow(), (PlanFlow{PlanFlow::Review{plan}}));
}

TEST(AppModelConfirmation, APlanThatMayNotRunIsNeverConfirmed) {
    ConfirmFixture confirming;
    AppModel& model = confirming.model;
    const DeletionPlan hidden = testing::planOf({itemOf("hiddenHomeInventory")});
    const DeletionPlan empty = testing::planOf({});

    confirming.confirm(hidden);
    EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Review{hidden, L::model::planNoteReviewOff()}}));
    // The review being off is told before a plug-in item from no plan the Plugin Cleaner built.
    const DeletionPlan hiddenAndStale = testing::planOf({itemOf("hiddenHomeInventory"), itemOf("pluginCleaner")});
    confirming.confirm(hiddenAndStale);
    EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Review{hiddenAndStale, L::model::planNoteReviewOff()}}));

    // The empty plan is put under review first, so its lack of items is the only thing that can
    // refuse it.
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{empty}});
    model.confirmPlan(empty);
    EXPECT_FALSE(model.cleanupApprovalPending());

    // Not the plan under review: the sheet was closed or rebuilt.
    model.confirmPlan(hidden);
    EXPECT_FALSE(model.cleanupApprovalPending());
    EXPECT_EQ(confirming.authenticator->checks.load(), 0);
    // Covers all four attempts above: each is turned away before the brake is even refreshed.
    EXPECT_EQ(confirming.fixture.brake->refreshes.load(), 0);
}

TEST(AppModelConfirmation, ASheetClosedWhileConfirmingIsNotActedUpon) {
    // The check would succeed, so only the closed sheet can keep the plan from going on.
    ConfirmFixture confirming(AuthenticationOutcome{AuthenticationOutcome::Succeeded{"Password"}});
    int authenticated = 0;
    QObject::connect(&confirming.model, &AppModel::planAuthenticated, [&] { ++authenticated; });
    confirming.fixture.brake->onRefresh = [] {};
    const DeletionPlan plan = testing::planOf({itemOf("browserCaches")});
    testAccess(confirming.model).setFlow(PlanFlow{PlanFlow::Review{plan}});
    confirming.model.confirmPlan(plan);
    // Closes the sheet right after Confirm, before the event loop has run again, so the
    // confirmation finds no plan under review when it continues.
    testAccess(confirming.model).setFlow(std::nullopt);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirming.model.cleanupApprovalPending(); }, 30'000));
    EXPECT_EQ(authenticated, 0);
    // The flow must stay empty: a late answer may neither reopen the review nor start the run.
    EXPECT_EQ(confirming.model.flow(), std::nullopt);
}

}  // namespace
}  // namespace qm
