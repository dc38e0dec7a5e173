#pragma once

namespace qm::testing {

// Makes every read of a folder's names by the calling thread (and threads it starts later) fail
// with `error`, as a damaged disk or a dropped network volume does, while opening folders and
// examining entries still work. There is no undoing it: call it only in a child process
// (UnprivilegedChild). False when this machine cannot install the filter.
bool failDirectoryReads(int error);

// Makes every call of system call `number` by the calling thread (and threads it starts later)
// fail with `error`, as on a kernel without it or in a sandbox that refuses it; the same caveats.
bool failSystemCall(long number, int error);

}  // namespace qm::testing
