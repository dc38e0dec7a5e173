#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/base/FileDescriptor.h"
#include "helper/PeerStartTimes.h"
#include "helper/ProcessStartTime.h"
#include "tests/helper/OpenPidfd.h"

namespace qm {
namespace {

// Every pidfd of one process names the same process, two processes are never taken for one, and
// each keeps its own start time; a descriptor that is no pidfd names none.
TEST(PeerStartTimesTests, KeepsEachProcessItsOwnStartTime) {
    const auto first = testing::openPidfd(1);
    const auto self = testing::openPidfd(::getpid());
    const auto firstProcess = PeerStartTimes::of(first.get());
    const auto selfProcess = PeerStartTimes::of(self.get());
    if (!firstProcess || !selfProcess) GTEST_SKIP() << "this kernel's pidfds share one inode";
    EXPECT_NE(*firstProcess, *selfProcess);
    EXPECT_EQ(PeerStartTimes::of(testing::openPidfd(::getpid()).get()), selfProcess);
    const FileDescriptor file(::open("/proc/self/stat", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(PeerStartTimes::of(file.get()), std::nullopt);

    PeerStartTimes times;
    EXPECT_EQ(times.kept(*selfProcess), std::nullopt);
    times.keep(*firstProcess, processStartTime(1).value());
    times.keep(*selfProcess, processStartTime(::getpid()).value());
    EXPECT_EQ(times.kept(*firstProcess), processStartTime(1));
    EXPECT_EQ(times.kept(*selfProcess), processStartTime(::getpid()));
}

}  // namespace
}  // namespace qm
