#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>

#include "app/model/CleanupBrakeStoreConnection.h"
#include "support/FixtureTree.h"
#include "tests/app/brake/BrakeDocuments.h"
#include "tests/app/brake/FakeBrakeFetch.h"
#include "tests/app/brake/FakeBrakeTime.h"

namespace qm {
namespace {

// Qt's `signals` keyword would rename the setup's field of that name.
#pragma push_macro("signals")
#undef signals
void withoutSignals(WebsiteCleanupBrakeStore::Setup& setup) {
    setup.signals = [](CleanupBrakeSignals::Handler) { return std::make_unique<CleanupBrakeSignals>(); };
}
#pragma pop_macro("signals")

TEST(CleanupBrakeStoreConnectionTest, NewRulesReachTheModelOnTheGuiThreadOnly) {
    testing::FixtureTree tree;
    auto timeline = std::make_shared<braketime::Timeline>();
    auto fetch = std::make_shared<brakefetch::FakeFetch>();
    WebsiteCleanupBrakeStore::Setup setup;
    setup.version = "2.4";
    setup.build = 7;
    setup.dataFolder = tree.path().string();
    setup.fetch = [fetch](const std::stop_token& stop) { return (*fetch)(stop); };
    setup.now = [timeline] { return timeline->now(); };
    setup.timer = std::make_unique<braketime::Timer>(timeline);
    withoutSignals(setup);
    auto store = std::make_shared<WebsiteCleanupBrakeStore>(std::move(setup));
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
    EXPECT_EQ(calls, 0) << "the word waits for the GUI thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace qm
