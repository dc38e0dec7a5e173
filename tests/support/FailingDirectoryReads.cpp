/*
 * Installs a seccomp filter that makes one chosen system call fail; directory reads are the case
 * of getdents64, which readdir uses.
 */
#include "support/FailingDirectoryReads.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <array>
#include <cstddef>

namespace qm::testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned nativeArchitecture = AUDIT_ARCH_AARCH64;
#else
// Zero marks an architecture without a filter here; failSystemCall then returns false.
constexpr unsigned nativeArchitecture = 0;
#endif

}  // namespace

bool failDirectoryReads(int error) { return failSystemCall(SYS_getdents64, error); }

bool failSystemCall(long number, int error) {
    // Call numbers differ between architectures, so the filter checks the architecture first: a
    // mismatch there skips three instructions, one in the number skips one, and both land on the
    // final "allow".
    if (nativeArchitecture == 0) return false;
    // `number` of the native architecture fails with `error`; every other call is allowed.
    std::array<sock_filter, 6> program{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nativeArchitecture, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // The kernel refuses a filter from an unprivileged process unless no_new_privs is set first.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace qm::testing
