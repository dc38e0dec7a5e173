#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/scan/SharedByPath.h"

namespace qm {
namespace {

// While the first caller makes the path's value, a second caller asks: it waits and takes the
// value made, or, when the first gave none or threw, makes its own once the first has ended.
TEST(SharedByPathTest, ACallerWaitsForTheValueBeingMadeAndMakesItsOwnOnlyWhenNoneCame) {
    enum class First { gives, givesNone, throws };
    const struct {
        First first;
        int makes;
        std::optional<int> second;
    } cases[] = {{First::gives, 1, 1}, {First::givesNone, 2, 2}, {First::throws, 2, 2}};
    for (const auto& row : cases) {
        SharedByPath<int> shared;
        std::atomic<int> makes = 0;
        std::atomic<bool> firstMaking = false;
        std::optional<int> first;
        std::thread firstCaller([&] {
            try {
                first = shared.findOrMake("/a", [&]() -> std::optional<int> {
                    ++makes;
                    firstMaking = true;
                    // Until the second caller waits, or, as a fault, makes a value beside this one.
                    while (shared.waitingCallers() == 0 && makes == 1) std::this_thread::yield();
                    if (row.first == First::throws) throw std::runtime_error("unreadable");
                    if (row.first == First::givesNone) return std::nullopt;
                    return 1;
                });
            } catch (const std::runtime_error&) {
            }
        });
        while (!firstMaking) std::this_thread::yield();
        const auto second = shared.findOrMake("/a", [&]() -> std::optional<int> { return ++makes; });
        firstCaller.join();
        EXPECT_EQ(makes, row.makes) << static_cast<int>(row.first);
        EXPECT_EQ(second, row.second) << static_cast<int>(row.first);
        EXPECT_EQ(shared.find("/a"), row.second) << static_cast<int>(row.first);
        EXPECT_EQ(shared.waitingCallers(), 0U);
    }
}

// Another path is made beside the one being made, and a value kept is taken without making.
TEST(SharedByPathTest, OtherPathsDoNotWaitAndAKeptValueIsTaken) {
    SharedByPath<int> shared;
    std::atomic<bool> firstMaking = false;
    std::atomic<bool> otherMade = false;
    std::thread firstCaller([&] {
        shared.findOrMake("/a", [&]() -> std::optional<int> {
            firstMaking = true;
            while (!otherMade) std::this_thread::yield();
            return 1;
        });
    });
    while (!firstMaking) std::this_thread::yield();
    EXPECT_EQ(shared.findOrMake("/b", [] { return std::optional<int>(2); }), 2);
    otherMade = true;
    firstCaller.join();
    EXPECT_EQ(shared.findOrMake("/a", [] { return std::optional<int>(3); }), 1);
}

}  // namespace
}  // namespace qm
