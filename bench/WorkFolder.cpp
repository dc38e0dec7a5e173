#include "WorkFolder.h"

#include <filesystem>
#include <system_error>

#include "support/NumberedFolder.h"

namespace qm::bench {

WorkFolder::WorkFolder(const std::string& parent) : path_(testing::makeNumberedFolder(parent, "quillmoor-bench-")) {}

WorkFolder::~WorkFolder() {
    std::error_code ignored;  // a destructor cannot report; what stays behind is in /var/tmp
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm::bench
