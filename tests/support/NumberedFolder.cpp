/*
 * Draws random 12-digit names under a parent until mkdir creates one that is free.
 */
#include "support/NumberedFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include "support/ErrnoError.h"

namespace qm::testing {

std::string makeNumberedFolder(const std::string& parent, const std::string& prefix) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> twelveDigits(0, 999'999'999'999);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string digits = std::to_string(twelveDigits(generator));
        // Zeros on the left keep the number at twelve digits: 42 becomes 000000000042.
        std::string path = parent + "/" + prefix + std::string(12 - digits.size(), '0') + digits;
        if (::mkdir(path.c_str(), 0700) == 0) return path;
        // A name already taken leads to another draw; other errors, such as a missing parent,
        // would recur and so throw at once.
        if (errno != EEXIST) throwErrno("mkdir " + path);
    }
    throw std::system_error(EEXIST, std::generic_category(), "no free folder name in " + parent);
}

}  // namespace qm::testing
