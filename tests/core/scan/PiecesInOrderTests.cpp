#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/scan/PiecesInOrder.h"

namespace qm {
namespace {

ScanEvent progressOf(std::size_t index, const char* part) {
    return {ScanEvent::Progress{"projectEnvironments", std::to_string(index) + part}};
}

std::string textOf(const ScanEvent& event) { return std::get<ScanEvent::Progress>(event.value).text; }

// What running the pieces one after the other sends: "0a", "0b", "1a", ...
std::vector<std::string> oneAfterTheOther(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < count; ++index) {
        texts.push_back(std::to_string(index) + "a");
        texts.push_back(std::to_string(index) + "b");
    }
    return texts;
}

const auto noCheckpoint = [] {};

// The first piece ends only once the pieces after it have filled the window (or after 30 s on a
// loaded machine), so the pieces run at once and end out of order; the events still come as one
// thread sends them, and no piece begins further than the window ahead of the first not sent.
TEST(PiecesInOrderTest, EventsComeAsOneThreadSendsThemWhilePiecesRunAtOnce) {
    constexpr std::size_t count = 300;
    std::atomic<std::size_t> begun{0};
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> beyondTheWindow{false};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> texts;
    PiecesInOrder::run(
        count, 4,
        [&](std::size_t index, const CandidateProvider::Emit& send) {
            ++begun;
            if (index > sent + PiecesInOrder::mostAhead) beyondTheWindow = true;
            send(progressOf(index, "a"));
            if (index == 0) {
                while (begun < PiecesInOrder::mostAhead && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            send(progressOf(index, "b"));
        },
        [&](ScanEvent event) {
            texts.push_back(textOf(event));
            if (texts.back().back() == 'b') ++sent;
        },
        noCheckpoint);
    EXPECT_EQ(texts, oneAfterTheOther(count));
    EXPECT_EQ(begun, count);
    EXPECT_FALSE(beyondTheWindow);
}

// A piece that throws: the pieces before it and its own events before the throw are sent, then
// the error comes; nothing of a later piece. One thread or several alike.
TEST(PiecesInOrderTest, APieceThatThrowsEndsTheRunAfterItsEventsSoFar) {
    for (const std::size_t threads : {1, 4}) {
        std::vector<std::string> texts;
        const auto running = [&] {
            PiecesInOrder::run(
                20, threads,
                [](std::size_t index, const CandidateProvider::Emit& send) {
                    send(progressOf(index, "a"));
                    if (index == 5) throw std::runtime_error("unreadable");
                    send(progressOf(index, "b"));
                },
                [&](ScanEvent event) { texts.push_back(textOf(event)); }, noCheckpoint);
        };
        EXPECT_THROW(running(), std::runtime_error) << threads;
        std::vector<std::string> expected = oneAfterTheOther(5);
        expected.push_back("5a");
        EXPECT_EQ(texts, expected) << threads;
    }
}

// The checkpoint comes before each piece's events: what it throws ends the run there.
TEST(PiecesInOrderTest, TheCheckpointBeforeAPieceEndsTheRun) {
    for (const std::size_t threads : {1, 4}) {
        std::vector<std::string> texts;
        int checkpoints = 0;
        const auto running = [&] {
            PiecesInOrder::run(
                20, threads,
                [](std::size_t index, const CandidateProvider::Emit& send) {
                    send(progressOf(index, "a"));
                    send(progressOf(index, "b"));
                },
                [&](ScanEvent event) { texts.push_back(textOf(event)); },
                [&] {
                    if (++checkpoints == 3) throw CancellationError();
                });
        };
        EXPECT_THROW(running(), CancellationError) << threads;
        EXPECT_EQ(texts, oneAfterTheOther(2)) << threads;
    }
}

}  // namespace
}  // namespace qm
