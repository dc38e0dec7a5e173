/*
 * Checks how a brake store that fetches its rules is joined to the model. Newly accepted rules
 * must be readable through the connection at once, while the change callback waits for the GUI
 * thread's event loop. A second test drives the same store through an AppModel's activation and
 * its minimum interval. The test and the store share a fake timeline and a scripted fetch, so the
 * test decides when time passes and what each attempt gets.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>

#include "app/model/AppModel.h"
#include "app/model/CleanupBrakeStoreConnection.h"
#include "support/FixtureTree.h"
#include "tests/app/brake/BrakeDocuments.h"
#include "tests/app/brake/FakeBrakeFetch.h"
#include "tests/app/brake/FakeBrakeTime.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// Qt's `signals` keyword would rename the setup's field of that name.
#pragma push_macro("signals")
#undef signals
// Installs a factory that drops the handler it is given, so nothing the returned object does can
// call back into the store.
void withoutSignals(WebsiteCleanupBrakeStore::Setup& setup) {
    setup.signals = [](CleanupBrakeSignals::Handler) { return std::make_unique<CleanupBrakeSignals>(); };
}
#pragma pop_macro("signals")

// The store's clock and timer share one timeline, so a single advance moves both. The test keeps
// its own pointers to the timeline and the fetch to steer and count them.
std::shared_ptr<WebsiteCleanupBrakeStore> makeStore(const testing::FixtureTree& tree,
                                                    std::shared_ptr<braketime::Timeline> timeline,
                                                    std::shared_ptr<brakefetch::FakeFetch> fetch) {
    WebsiteCleanupBrakeStore::Setup setup;
    setup.version = "2.4";
    setup.build = 7;
    setup.dataFolder = tree.path().string();
    setup.fetch = [fetch](const std::stop_token& stop) { return (*fetch)(stop); };
    setup.now = [timeline] { return timeline->now(); };
    setup.timer = std::make_unique<braketime::Timer>(timeline);
    withoutSignals(setup);
    return std::make_shared<WebsiteCleanupBrakeStore>(std::move(setup));
}

TEST(CleanupBrakeStoreConnectionTest, NewRulesReachTheModelOnTheGuiThreadOnly) {
    testing::FixtureTree tree;
    auto timeline = std::make_shared<braketime::Timeline>();
    auto fetch = std::make_shared<brakefetch::FakeFetch>();
    auto store = makeStore(tree, timeline, fetch);
    CleanupBrakeStoreConnection connection(store);
    EXPECT_FALSE(connection.brake());

    int calls = 0;
    QThread* calledOn = nullptr;
    connection.setOnRulesChange([&] {
        ++calls;
        calledOn = QThread::currentThread();
    });
    // The store accepts the answer on a thread of its own.
    fetch->script({brakedocs::document({brakedocs::sourceRule({"docker"})}).dump()});
    store->fetchNow()->waitUntilCompleted();
    ASSERT_TRUE(connection.brake());
    // The fetch is complete, but this thread has not run its event loop since, so the callback
    // cannot have been delivered yet. The wait below processes events and lets it in.
    EXPECT_EQ(calls, 0) << "the word waits for the GUI thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 30'000));
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
}

// The app's activation reaches the store through the model, under its rule: no refresh while the
// last attempt began under 900 s ago.
TEST(CleanupBrakeStoreConnectionTest, ActivationThroughTheModelRefreshesFrom900SecondsOn) {
    testing::FixtureTree tree;
    auto timeline = std::make_shared<braketime::Timeline>();
    auto fetch = std::make_shared<brakefetch::FakeFetch>();
    auto store = makeStore(tree, timeline, fetch);
    const auto localizer = testing::englishLocalizer();
    Dependencies services = AppServices::production(
        std::nullopt, testing::fixtureOptions(tree.folder("home").string(), *localizer, nullptr));
    // Has to replace the production store before the services are moved into the model.
    services.brakeStore = std::make_shared<CleanupBrakeStoreConnection>(store);
    AppModel model(std::move(services));
    const auto activate = [&] {
        bool done = false;
        model.appBecameActive([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 30'000);
    };

    ASSERT_TRUE(activate());
    // No answer is scripted, so each attempt fails at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->failures() == 1; }, 30'000)) << "the first activation asks";
    // Time moves only after the first attempt has failed, so no attempt is still running when the
    // next activation comes.
    timeline->advance(std::chrono::seconds(899));
    ASSERT_TRUE(activate());
    // At 899 s the count stays at 1; one more second makes 900 and the next activation asks again.
    EXPECT_EQ(fetch->calls(), 1);
    timeline->advance(std::chrono::seconds(1));
    ASSERT_TRUE(activate());
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->failures() == 2; }, 30'000));
    EXPECT_EQ(fetch->calls(), 2);
}

}  // namespace
}  // namespace qm
