#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "core/base/FileDescriptor.h"
#include "helper/PidfdProcess.h"
#include "support/ErrnoError.h"
#include "tests/helper/OpenPidfd.h"

namespace qm {
namespace {

// A pidfd names its own process while it runs, and none once it has ended and been reaped, so a
// number taken over later is never read as the process's.
TEST(PidfdProcessTests, NamesTheProcessUntilItHasEnded) {
    EXPECT_EQ(pidOfPidfd(testing::openPidfd(::getpid()).get()), ::getpid());
    const pid_t child = ::fork();
    if (child < 0) testing::throwErrno("fork");
    if (child == 0) ::_exit(0);
    const auto pidfd = testing::openPidfd(child);
    EXPECT_EQ(pidOfPidfd(pidfd.get()), child);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(pidOfPidfd(pidfd.get()), -1);
    EXPECT_EQ(pidOfPidfd(-1), -1);
}

}  // namespace
}  // namespace qm
