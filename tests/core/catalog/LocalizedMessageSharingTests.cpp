#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "support/RoundsOnThreads.h"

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
        EXPECT_EQ(first.arguments().begin(), second.arguments().begin());

        // Another key with the same English and arguments: another message sharing the body.
        const LocalizedMessage otherKey("sharing.test.other", "Cache of Sharing App", {Argument::text("Sharing App")});
        EXPECT_NE(otherKey, first);
        EXPECT_EQ(otherKey.english.data(), first.english.data());
        EXPECT_EQ(otherKey.key, "sharing.test.other");
        // Other arguments: another body.
        const LocalizedMessage verbatim = LocalizedMessage::verbatim("Cache of Sharing App");
        EXPECT_NE(verbatim, first);
        EXPECT_NE(verbatim.english.data(), first.english.data());
        // A key alone needs no body.
        const LocalizedMessage keyOnly("sharing.test.empty", "", {});
        EXPECT_NE(keyOnly, LocalizedMessage());
        EXPECT_TRUE(keyOnly.isEmpty());

        // A body that nests another message releases it when it is freed.
        const LocalizedMessage outer("sharing.test.outer", "Outer", {Argument::message(cacheSummary("Nested App"))});
        EXPECT_EQ(LocalizedMessage::storedBodyCount(), before + 4);
    }
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
    EXPECT_EQ(LocalizedMessage(), LocalizedMessage::verbatim(""));
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
}

// A large scan's unique texts are all kept apart and found again, and all freed with their last
// message, while the store grows and shrinks.
TEST(LocalizedMessageSharing, ManyUniqueTextsAreSharedAndFreed) {
    const std::size_t before = LocalizedMessage::storedBodyCount();
    {
        std::vector<LocalizedMessage> held;
        for (int number = 0; number < 5000; ++number) held.push_back(cacheSummary("App " + std::to_string(number)));
        EXPECT_EQ(LocalizedMessage::storedBodyCount(), before + 5000);
        for (int number = 0; number < 5000; number += 7) {
            const LocalizedMessage again = cacheSummary("App " + std::to_string(number));
            ASSERT_EQ(again.english.data(), held[static_cast<std::size_t>(number)].english.data());
        }
        held.resize(10);
        EXPECT_EQ(LocalizedMessage::storedBodyCount(), before + 10);
        EXPECT_EQ(cacheSummary("App 3").english.data(), held[3].english.data());
    }
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
}

// Sources make messages on several threads; equal ones made and dropped at the same time must
// neither be lost nor freed while one is still held.
TEST(LocalizedMessageSharing, ThreadsMakeAndDropEqualMessagesSafely) {
    const std::size_t before = LocalizedMessage::storedBodyCount();
    testing::runRoundsOnThreads({"Alpha", "Beta", "Gamma", "Delta"}, 2000, [](const std::string& app) {
        std::vector<LocalizedMessage> held = {cacheSummary(app), LocalizedMessage::verbatim(app)};
        held.push_back(LocalizedMessage("sharing.test.outer", "Outer", {Argument::message(held.front())}));
        const LocalizedMessage copy = held.front();
        held.clear();
        ASSERT_EQ(copy.english, "Cache of " + app);
        ASSERT_EQ(copy.arguments().front().english(), app);
    });
    EXPECT_EQ(LocalizedMessage::storedBodyCount(), before);
}

}  // namespace
}  // namespace qm
