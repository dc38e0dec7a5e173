#include "core/removal/NumberedName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include <fmt/format.h>

namespace qm {

namespace {

constexpr std::size_t longestName = 255;

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool isTaken(int folderFd, const std::string& name) {
    struct stat status {};
    return ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The lowest number from `low` on whose name looks free: the step doubles while names are
// taken, then halves back between the last taken and the first free number.
std::uint64_t firstFreeNumber(int folderFd, const std::string& name, std::uint64_t low) {
    constexpr std::uint64_t highest = std::numeric_limits<std::uint64_t>::max() / 2;
    std::uint64_t taken = low - 1;  // every number up to here is known to be taken
    std::uint64_t step = 1;
    while (taken + step < highest && isTaken(folderFd, numberedName(name, taken + step))) {
        taken += step;
        step *= 2;
    }
    std::uint64_t free = taken + step;
    while (free - taken > 1) {
        const std::uint64_t middle = taken + (free - taken) / 2;
        (isTaken(folderFd, numberedName(name, middle)) ? taken : free) = middle;
    }
    return free;
}

}  // namespace

std::string numberedName(const std::string& name, std::uint64_t number) {
    if (number <= 1) {
        return name;
    }
    const std::string suffix = fmt::format(" {}", number);  // g++ 12 at -O3 mistakes " " + text for overlapping copies
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot + suffix.size() < longestName;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::size_t room = longestName - suffix.size() - extension.size();
    if (stem.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && isContinuationByte(stem[cut])) --cut;
        stem.resize(cut);
    }
    return stem + suffix + extension;
}

int moveUnderFreeName(int fromFd, const std::string& fromName, int toFd, const std::string& name, std::string& placed) {
    placed = name;
    std::uint64_t number = 1;
    while (::renameat2(fromFd, fromName.c_str(), toFd, placed.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EEXIST) return errno;
        number = firstFreeNumber(toFd, name, number + 1);
        placed = numberedName(name, number);
    }
    return 0;
}

}  // namespace qm
