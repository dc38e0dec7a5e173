#pragma once

namespace qm {

// A write lease on an open regular file (fcntl F_SETLEASE F_WRLCK). The kernel grants it only
// while no other open file or mapping of the file exists, in any process, whether or not this
// one may look into that process (a mapping whose descriptor was closed counts too). While it
// is held, an open of the file by anyone else waits; the lease goes when the descriptor closes.
namespace WriteLease {

// Takes the lease on `fd`, which must be open for writing only. Returns 0; EAGAIN when the file is
// in use; or the errno of another refusal (EINVAL where the file system keeps no leases, EACCES
// for a file of another owner without CAP_LEASE).
int take(int fd);

// Whether the lease taken on `fd` still stands whole: false once another open began waiting for
// it (the kernel ends a lease that is not given up in time, and that open then goes on).
bool isUnbroken(int fd);

}  // namespace WriteLease
}  // namespace qm
