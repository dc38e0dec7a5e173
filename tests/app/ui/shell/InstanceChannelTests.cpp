/*
 * Exercises the local socket by which a later start of the app asks the running one to show
 * itself. The name is derived from the home folder, and the channel calls its callback only for
 * the request it knows.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLocalSocket>
#include <QTest>

#include "app/ui/shell/InstanceChannel.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

TEST(InstanceChannelTest, ALaterStartAsksTheFirstToShowAndOtherWordsAreIgnored) {
    testing::FixtureTree tree;
    const QString name = InstanceChannel::nameFor(tree.path().string());
    EXPECT_NE(name, InstanceChannel::nameFor(tree.path().string() + "/other")) << "one app per home";
    EXPECT_FALSE(InstanceChannel::askRunningToShow(name)) << "nobody listens yet";

    int shows = 0;
    InstanceChannel channel(name, [&shows] { ++shows; });
    struct stat status {};
    ASSERT_EQ(::stat(name.toLocal8Bit().constData(), &status), 0);
    // The mask 077 covers the group and other bits: mode 0600 leaves 0, while 0755 would leave 055
    // and fail.
    EXPECT_EQ(status.st_mode & 077, 0U) << "only the user may connect";

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(30'000));
    stranger.write("quit");
    stranger.flush();
    // Nothing signals that a word was ignored, so the test gives the channel 100 ms to misreact
    // before it looks at the counter.
    QTest::qWait(100);
    EXPECT_EQ(shows, 0);

    // The asking side blocks, so it runs beside the event loop that serves the channel.
    std::thread asking([&name] { EXPECT_TRUE(InstanceChannel::askRunningToShow(name)); });
    EXPECT_TRUE(QTest::qWaitFor([&shows] { return shows == 1; }, 30'000));
    asking.join();
}

}  // namespace
}  // namespace qm
