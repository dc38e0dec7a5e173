#pragma once

#include <filesystem>
#include <string>

namespace qm::testing {

// Runs `command` with /bin/sh in the folder `where`, for fixtures that real tools make (tar,
// gzip, zip); throws std::runtime_error naming the command when it fails.
void runShell(const std::filesystem::path& where, const std::string& command);

}  // namespace qm::testing
