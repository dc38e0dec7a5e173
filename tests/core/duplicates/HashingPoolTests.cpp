#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/duplicates/HashingPool.h"

namespace qm {
namespace {

std::string threadText(std::thread::id id) {
    std::ostringstream text;
    text << id;
    return text.str();
}

TEST(HashingPool, RunsWorkBesideTheCallerAndPassesOnWhatItThrows) {
    HashingPool pool(1);
    auto beside = pool.run([] { return threadText(std::this_thread::get_id()); });
    // Work is taken up in order by the one thread: once the second has started, the first ran there.
    std::promise<void> started;
    auto failing = pool.run([&]() -> std::string {
        started.set_value();
        throw std::runtime_error("unreadable");
    });
    started.get_future().wait();
    EXPECT_NE(beside.get(), threadText(std::this_thread::get_id()));
    EXPECT_THROW(failing.get(), std::runtime_error);
}

TEST(HashingPool, WorkNoThreadHasTakenUpIsRunByItsCallerOrDropped) {
    HashingPool pool(1);
    std::promise<void> release;
    std::promise<void> busy;
    auto blocking = pool.run([&] {
        busy.set_value();
        release.get_future().wait();
        return std::string("first");
    });
    busy.get_future().wait();
    // The only thread is busy: the second piece of work is taken back and run here.
    auto second = pool.run([] { return threadText(std::this_thread::get_id()); });
    EXPECT_EQ(second.get(), threadText(std::this_thread::get_id()));
    bool ran = false;
    {
        const auto dropped = pool.run([&] {
            ran = true;
            return std::string();
        });
    }
    EXPECT_FALSE(ran) << "work nobody asked for is not run once its Pending is gone";
    release.set_value();
    EXPECT_EQ(blocking.get(), "first");
}

}  // namespace
}  // namespace qm
