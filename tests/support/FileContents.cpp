/*
 * Streams the whole file through its buffer into a string, in binary mode without translation.
 */
#include "support/FileContents.h"

#include <fstream>
#include <sstream>

namespace qm::testing {

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace qm::testing
