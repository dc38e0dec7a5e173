#include "WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace qm::bench {

WorkFolder::WorkFolder(const std::string& parent) : path_(parent + "/quillmoor-bench-XXXXXX") {
    if (::mkdtemp(path_.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder in " + parent);
    }
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;  // a destructor cannot report; what stays behind is in /var/tmp
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm::bench
