/*
 * Populates a large range's whole pages through one madvise call, whose result is ignored.
 */
#include "core/base/PrefaultedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qm {

void prefaultPages(void* data, std::size_t bytes) {
    constexpr std::size_t smallest = std::size_t{64} << 10;
    if (data == nullptr || bytes < smallest) return;
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Start rounds up and end rounds down, leaving out partly covered pages: with 4096-byte pages,
    // address 5000 becomes 8192.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / pageSize * pageSize;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace qm
