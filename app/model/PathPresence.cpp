#include "app/model/PathPresence.h"

#include <filesystem>
#include <system_error>

namespace qm::PathPresence {

bool isAbsent(const std::string& path) {
    // Only "no such entry" (ENOENT, ENOTDIR) reads as not found; a refusal is no answer.
    std::error_code error;
    return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

}  // namespace qm::PathPresence
