// Feeds arbitrary bytes to the readers of /proc/<pid>/stat, /proc/<pid>/status and /proc/stat. Checks that a
// stat line read is read again the same once its name and fields are written back the kernel's way.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/system/ProcFiles.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkStat(std::string_view text) {
    const auto stat = qm::ProcFiles::readStat(text);
    if (!stat) return;
    require(stat->shortName.size() < text.size());
    std::string line = std::to_string(stat->pid) + " (" + stat->shortName + ") R " + std::to_string(stat->parentPID) +
                       " 0 0 0 0 " + std::to_string(stat->flags);
    for (int field = 10; field < 22; ++field) line += " 0";
    line += " " + std::to_string(stat->startTime) + " 0 0\n";
    require(qm::ProcFiles::readStat(line) == stat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkStat(text);
    (void)qm::ProcFiles::readEffectiveUID(text);
    (void)qm::ProcFiles::readEntryNumber(text);
    (void)qm::ProcFiles::readTasksMade(text);
    return 0;
}
