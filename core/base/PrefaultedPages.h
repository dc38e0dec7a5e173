#pragma once

#include <cstddef>

namespace qm {

// Makes the pages that lie wholly inside the range present and writable in one call, so a large
// array filled entry by entry does not fault once per page (on a virtual machine each fault costs
// several microseconds). Ranges under 64 KiB are left alone; where the kernel cannot do it the
// pages fault in as they are touched, as they would have.
void prefaultPages(void* data, std::size_t bytes);

}  // namespace qm
