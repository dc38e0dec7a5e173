#pragma once

namespace qm::IOPolicy {

// Keeps cloud-only (dataless) files in the cloud for every file access of the process. Linux has
// no such files, so this changes nothing here; it is called where the system expects it (the start
// of every scan and plug-in scan, the helper's start-up). Reports nothing.
void preventMaterializationForProcess();

// The same for the calling thread alone (walk threads apply it to themselves).
void preventMaterializationForThread();

// Puts the calling thread's disk I/O at the lowest best-effort level (low-I/O walks); the idle
// class would let a busy disk starve the walk past its stall time-out. A refusal leaves the thread as it was and is not reported.
void throttleThreadDiskIO();

}  // namespace qm::IOPolicy
