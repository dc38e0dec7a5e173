// Feeds arbitrary bytes to the reader of the kernel's list of mounts, /proc/self/mountinfo.
// Checks that every mount read is read again the same from a line written with the kernel's
// escapes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/fs/MountInfo.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A path as the kernel writes it: blank, tab, line feed and backslash as three octal digits.
std::string escaped(std::string_view text) {
    std::string result;
    for (const char character : text) {
        if (character == ' ' || character == '\t' || character == '\n' || character == '\\') {
            char digits[5];
            std::snprintf(digits, sizeof digits, "\\%03o", static_cast<unsigned char>(character));
            result += digits;
        } else {
            result.push_back(character);
        }
    }
    return result;
}

void checkMounts(std::string_view text) {
    for (const auto& mount : qm::MountInfo::parse(text)) {
        require(!mount.deviceNumber.empty() && !mount.mountOptions.empty());
        const std::string line = "1 2 " + mount.deviceNumber + " " + escaped(mount.root) + " " +
                                 escaped(mount.mountPoint) + " " + mount.mountOptions + " - " +
                                 escaped(mount.fileSystemType) + " " + escaped(mount.source) + " rw\n";
        const auto again = qm::MountInfo::parse(line);
        require(again.size() == 1 && again.front() == mount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkMounts(text);
    return 0;
}
