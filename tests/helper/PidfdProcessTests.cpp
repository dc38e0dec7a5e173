#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/base/FileDescriptor.h"
#include "helper/PidfdProcess.h"
#include "support/ErrnoError.h"

namespace qm {
namespace {

FileDescriptor pidfdOf(pid_t pid) {
    FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd.isOpen()) testing::throwErrno("opening a pidfd");
    return pidfd;
}

// A pidfd names its own process while it runs, and none once it has ended and been reaped, so a
// number taken over later is never read as the process's.
TEST(PidfdProcessTests, NamesTheProcessUntilItHasEnded) {
    EXPECT_EQ(pidOfPidfd(pidfdOf(::getpid()).get()), ::getpid());
    const pid_t child = ::fork();
    if (child < 0) testing::throwErrno("fork");
    if (child == 0) ::_exit(0);
    const auto pidfd = pidfdOf(child);
    EXPECT_EQ(pidOfPidfd(pidfd.get()), child);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(pidOfPidfd(pidfd.get()), -1);
    EXPECT_EQ(pidOfPidfd(-1), -1);
}

}  // namespace
}  // namespace qm
