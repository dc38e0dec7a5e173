#pragma once
#include <sys/types.h>

namespace qm {

// The pid of the process a pidfd stands for, as this process's namespace numbers it; -1 once the
// process has ended and been reaped, or when the descriptor tells nothing.
pid_t pidOfPidfd(int pidfd);

}  // namespace qm
