#pragma once

namespace qm {

// Gives the pages that the process's threads freed back to the system. The allocator keeps them
// in each thread's arena for that thread's next allocations, so after work that allocated much on
// threads of its own (a scan) the process would go on holding them. Safe from any thread.
void giveBackFreedMemory();

}  // namespace qm
