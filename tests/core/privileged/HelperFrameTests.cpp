#include <gtest/gtest.h>

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <system_error>

#include "core/base/FileDescriptor.h"
#include "core/privileged/HelperFrame.h"
#include "support/ErrnoError.h"

namespace qm {
namespace {

std::array<FileDescriptor, 2> socketPair() {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) testing::throwErrno("socketpair");
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// The bytes waiting to be read at `fd`, left there.
std::size_t waitingBytes(int fd) {
    std::string buffer(1 << 20, '\0');
    const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

// Whoever waits for the frame's last byte (a client about to call again) cannot have it before
// the writer's call: a short frame goes out whole after it, a long one all but its last byte
// before it (here the socket holds it all, so nobody has to read meanwhile).
TEST(HelperFrameTests, TheFinishingCallComesBeforeThePeerCanHaveTheWholeFrame) {
    constexpr std::size_t longFrame = 64 * 1024;
    static_assert(longFrame > HelperFrame::framedAtOnceBytes);
    const struct {
        std::size_t payloadBytes;
        std::size_t readableAtTheCall;
    } cases[] = {
        {0, 0},
        {1000, 0},
        {HelperFrame::framedAtOnceBytes - 4, 0},
        {HelperFrame::framedAtOnceBytes - 3, HelperFrame::framedAtOnceBytes},
        {longFrame, longFrame + 3},
    };
    for (const auto& row : cases) {
        const auto [writer, reader] = socketPair();
        const int buffer = 1 << 20;
        ASSERT_EQ(::setsockopt(writer.get(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
        const std::string payload(row.payloadBytes, 'p');
        std::size_t readable = 0;
        int calls = 0;
        const int readerDescriptor = reader.get();
        HelperFrame::send(writer.get(), payload, [&] {
            ++calls;
            readable = waitingBytes(readerDescriptor);
        });
        EXPECT_EQ(calls, 1) << row.payloadBytes;
        EXPECT_EQ(readable, row.readableAtTheCall) << row.payloadBytes;
        const auto received = HelperFrame::receive(reader.get(), row.payloadBytes, std::nullopt);
        EXPECT_EQ(received.status, HelperFrame::Received::Status::frame) << row.payloadBytes;
        EXPECT_TRUE(received.payload == payload) << row.payloadBytes;
    }
}

// A read that takes what came first waits only for what has not come yet.
TEST(HelperFrameTests, AReadTakingWhatCameWaitsOnlyWhenNothingCame) {
    using HelperFrame::FirstRead;
    using Arrival = HelperFrame::Received::Status;
    const struct {
        FirstRead first;
        bool sentBefore;
        Arrival status;
        int waits;
    } cases[] = {
        {FirstRead::waits, true, Arrival::frame, 2},
        {FirstRead::takesWhatCame, true, Arrival::frame, 0},
        {FirstRead::takesWhatCame, false, Arrival::timedOut, 1},
    };
    for (const auto& row : cases) {
        const auto [writer, reader] = socketPair();
        if (row.sentBefore) HelperFrame::send(writer.get(), "frame");
        int waits = 0;
        // A wait that finds nothing gives up at once, as one past its deadline does.
        const HelperFrame::Waiter passed = [&](int fd, HelperFrame::Deadline) {
            ++waits;
            return waitingBytes(fd) > 0;
        };
        const auto received = HelperFrame::receive(reader.get(), 16, HelperFrame::Clock::now(), passed, row.first);
        EXPECT_EQ(received.status, row.status) << waits;
        EXPECT_EQ(waits, row.waits);
    }
}

// A frame larger than the socket holds goes out in parts while the peer reads, every way of
// sending: plain, with the finishing call, and with it and a deadline the peer keeps.
TEST(HelperFrameTests, FrameLargerThanTheSocketArrivesWhole) {
    std::string payload(4 << 20, '\0');
    for (std::size_t index = 0; index < payload.size(); ++index) payload[index] = static_cast<char>(index * 7);
    enum class Way { plain, withCall, withDeadline };
    for (const Way way : {Way::plain, Way::withCall, Way::withDeadline}) {
        const auto [writer, reader] = socketPair();
        auto received = std::async(std::launch::async, [&, fd = reader.get()] {
            return HelperFrame::receive(fd, payload.size(), std::nullopt);
        });
        if (way == Way::plain) {
            HelperFrame::send(writer.get(), payload);
        } else {
            const HelperFrame::Deadline deadline =
                way == Way::withDeadline ? HelperFrame::Deadline(HelperFrame::Clock::now() + std::chrono::hours(1))
                                         : std::nullopt;
            HelperFrame::send(
                writer.get(), payload, [] {}, deadline);
        }
        const auto frame = received.get();
        EXPECT_EQ(frame.status, HelperFrame::Received::Status::frame) << static_cast<int>(way);
        EXPECT_TRUE(frame.payload == payload) << static_cast<int>(way);
    }
}

// A peer that reads nothing of a frame larger than the socket holds is given up on at the
// deadline, before the finishing call: the writer waits on it no longer.
TEST(HelperFrameTests, AFrameThePeerDoesNotTakeInTimeIsGivenUp) {
    const auto [writer, reader] = socketPair();
    const std::string payload(4 << 20, 'p');
    int calls = 0;
    try {
        HelperFrame::send(
            writer.get(), payload, [&] { ++calls; }, HelperFrame::Clock::now());
        ADD_FAILURE() << "sent whole";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ETIMEDOUT);
    }
    EXPECT_EQ(calls, 0);
}

// A reply cut short ends the send with an error, never a signal, and its reader never takes the
// part that came for a whole frame: a writer that gave up at its deadline and closed, and a
// reader that closed before the reply (the writer would die of SIGPIPE if it raised one).
TEST(HelperFrameTests, AReplyCutShortIsNeitherReadWholeNorASignal) {
    const std::string payload(4 << 20, 'p');
    for (const bool readerCloses : {false, true}) {
        auto [writer, reader] = socketPair();
        if (readerCloses) reader.reset();
        EXPECT_THROW(HelperFrame::send(
                         writer.get(), payload, [] {}, HelperFrame::Clock::now()),
                     std::system_error)
            << readerCloses;
        if (readerCloses) continue;
        ASSERT_GT(waitingBytes(reader.get()), 0U);
        writer.reset();
        EXPECT_EQ(HelperFrame::receive(reader.get(), payload.size(), std::nullopt).status,
                  HelperFrame::Received::Status::closed);
    }
}

// Two frames sent together arrive as the two frames, in order, also when either is larger than
// the socket holds and goes out in parts.
TEST(HelperFrameTests, TwoFramesSentTogetherArriveWholeInOrder) {
    std::string large(4 << 20, '\0');
    for (std::size_t index = 0; index < large.size(); ++index) large[index] = static_cast<char>(index * 7);
    const std::string small(32, 'f');
    const std::string empty;
    const struct {
        const std::string& first;
        const std::string& second;
    } cases[] = {{small, small}, {large, small}, {small, large}, {empty, small}};
    for (const auto& row : cases) {
        const auto [writer, reader] = socketPair();
        auto received = std::async(std::launch::async, [&, fd = reader.get()] {
            auto first = HelperFrame::receive(fd, large.size(), std::nullopt);
            return std::pair(std::move(first), HelperFrame::receive(fd, large.size(), std::nullopt));
        });
        HelperFrame::sendBoth(writer.get(), row.first, row.second);
        const auto [first, second] = received.get();
        EXPECT_TRUE(first.status == HelperFrame::Received::Status::frame && first.payload == row.first)
            << row.first.size() << "+" << row.second.size();
        EXPECT_TRUE(second.status == HelperFrame::Received::Status::frame && second.payload == row.second)
            << row.first.size() << "+" << row.second.size();
    }
}

}  // namespace
}  // namespace qm
