/*
 * Ties a scratch folder's life to an object and can have a generator fill a home tree inside it.
 */
#include "WorkFolder.h"

#include <filesystem>
#include <system_error>

#include "BenchmarkSupport.h"
#include "support/NumberedFolder.h"

namespace qm::bench {

WorkFolder::WorkFolder(const std::string& parent) : path_(testing::makeNumberedFolder(parent, "quillmoor-bench-")) {}

WorkFolder::~WorkFolder() {
    std::error_code ignored;  // a destructor cannot report; what stays behind is in /var/tmp
    // This overload reports file system errors without throwing; an exception leaving the
    // destructor would terminate the program.
    std::filesystem::remove_all(path_, ignored);
}

std::string givenOrNewHomeTree(const WorkFolder& work, const std::string& given, const std::string& python,
                               const std::string& generator, const std::string& files) {
    if (!given.empty()) return given;
    // Deleted along with the work folder, so the returned path is usable only while `work` lives.
    const std::string tree = work.path() + "/home";
    run({python, generator, tree, "--files", files});
    return tree;
}

}  // namespace qm::bench
