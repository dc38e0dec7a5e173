#include "core/system/IOPolicy.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace qm::IOPolicy {
namespace {

// From linux/ioprio.h, which glibc does not wrap.
constexpr int ioprioWhoProcess = 1;  // with id 0: the calling thread
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioLowestLevel = 7;
constexpr int ioprioClassShift = 13;

}  // namespace

void preventMaterializationForProcess() {}

void preventMaterializationForThread() {}

void throttleThreadDiskIO() {
    ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, (ioprioClassBestEffort << ioprioClassShift) | ioprioLowestLevel);
}

}  // namespace qm::IOPolicy
