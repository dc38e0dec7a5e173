#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

LocalizedMessage cacheSummary(const std::string& app) {
    return LocalizedMessage("sharing.test.summary", "Cache of " + app, {Argument::text(app)});
}

TEST(LocalizedMessageSharing, EqualMessagesShareOneBodyFreedWithTheLast) {
    const std::size_t before = LocalizedMessage::storedBodyCount();
    {
        const LocalizedMessage first = cacheSummary("Sharing App");
        const LocalizedMessage second = cacheSummary("Sharing App");
        EXPECT_EQ(first, second);
        EXPECT_EQ(first.english.data(), second.english.data());
        EXPECT_EQ(first.arguments.begin(), second.arguments.begin());

        // Same English, another key or other arguments: another body.
        const LocalizedMessage otherKey("sharing.test.other", "Cache of Sharing App", {Argument::text("Sharing App")});
        const LocalizedMessage verbatim = LocalizedMessage::verbatim("Cache of Sharing App");
        EXPECT_NE(otherKey, first);
        EXPECT_NE(verbatim, first);
        EXPECT_NE(otherKey.english.data(), first.english.data());

        // A body that nests another message releases it when it is freed.
        const LocalizedMessage outer("sharing.test.outer", "Outer", {Argument::message(cacheSummary("Nested App"))});
        EXPECT_EQ(LocalizedMessage::storedBodyCount(), before + 5);
    }
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
    EXPECT_EQ(LocalizedMessage(), LocalizedMessage::verbatim(""));
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
}

// Sources make messages on several threads; equal ones made and dropped at the same time must
// neither be lost nor freed while one is still held.
TEST(LocalizedMessageSharing, ThreadsMakeAndDropEqualMessagesSafely) {
    const std::size_t before = LocalizedMessage::storedBodyCount();
    const std::vector<std::string> apps = {"Alpha", "Beta", "Gamma", "Delta"};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&apps, thread] {
            for (int round = 0; round < 2000; ++round) {
                const std::string& app = apps[static_cast<std::size_t>(round + thread) % apps.size()];
                std::vector<LocalizedMessage> held = {cacheSummary(app), LocalizedMessage::verbatim(app)};
                held.push_back(LocalizedMessage("sharing.test.outer", "Outer", {Argument::message(held.front())}));
                const LocalizedMessage copy = held.front();
                held.clear();
                ASSERT_EQ(copy.english, "Cache of " + app);
                ASSERT_EQ(copy.arguments.front().english(), app);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
}

}  // namespace
}  // namespace qm
