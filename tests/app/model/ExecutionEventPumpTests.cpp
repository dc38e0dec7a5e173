#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QTest>
#include <QThread>

#include "app/model/ExecutionEventPump.h"
#include "support/Eventually.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

ExecutionEvent started(std::int64_t count) { return {ExecutionEvent::Started{Uuid{}, count}}; }

// Events pushed from the run's thread reach the GUI thread in order, and the end comes once,
// after the last of them.
TEST(ExecutionEventPumpTest, EventsArriveOnTheGuiThreadInOrderThenTheEnd) {
    QObject guard;
    auto stream = std::make_shared<ExecutionEventStream>();
    std::vector<std::int64_t> seen;
    std::vector<bool> onGui;
    int ends = 0;
    std::size_t seenAtEnd = 0;
    ExecutionEventPump::drain(
        &guard, stream,
        [&](std::vector<ExecutionEvent> events) {
            for (const ExecutionEvent& event : events) {
                seen.push_back(std::get<ExecutionEvent::Started>(event.value).itemCount);
                onGui.push_back(QThread::currentThread() == guard.thread());
            }
        },
        [&] {
            ++ends;
            seenAtEnd = seen.size();
        });
    std::jthread run([stream] {
        for (std::int64_t count = 1; count <= 50; ++count) {
            stream->push(started(count));
            if (count % 10 == 0) std::this_thread::sleep_for(5ms);
        }
        stream->close();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 30'000));
    QTest::qWait(20);
    std::vector<std::int64_t> expected;
    for (std::int64_t count = 1; count <= 50; ++count) expected.push_back(count);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(onGui, std::vector<bool>(50, true));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(seenAtEnd, 50u);
}

// Events read while the GUI thread was busy come in one batch: a run of many items costs the
// GUI thread one hand-over, not one per event.
TEST(ExecutionEventPumpTest, EventsReadWhileTheGuiThreadIsBusyComeInOneBatch) {
    QObject guard;
    auto stream = std::make_shared<ExecutionEventStream>();
    std::vector<std::size_t> batches;
    int ends = 0;
    ExecutionEventPump::drain(
        &guard, stream, [&](std::vector<ExecutionEvent> events) { batches.push_back(events.size()); }, [&] { ++ends; });
    for (std::int64_t count = 1; count <= 2000; ++count) stream->push(started(count));
    stream->close();
    // The GUI thread stays busy until the worker has read the whole stream and let it go.
    testing::eventually([&] { return stream.use_count() == 1; });
    ASSERT_EQ(stream.use_count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 30'000));
    EXPECT_EQ(batches, std::vector<std::size_t>{2000});
}

// Once the model is gone nothing is handed over, though the stream is still read to its end.
TEST(ExecutionEventPumpTest, NothingArrivesAfterTheGuardIsGone) {
    auto guard = std::make_unique<QObject>();
    auto stream = std::make_shared<ExecutionEventStream>();
    int calls = 0;
    ExecutionEventPump::drain(
        guard.get(), stream, [&](std::vector<ExecutionEvent>) { ++calls; }, [&] { ++calls; });
    stream->push(started(1));
    guard.reset();
    stream->close();
    QTest::qWait(100);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qm
