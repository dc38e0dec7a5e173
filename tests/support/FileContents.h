#pragma once

#include <filesystem>
#include <string>

namespace qm::testing {

// Every byte of the file at `path`, or the empty string when it cannot be opened.
std::string contentsOf(const std::filesystem::path& path);

}  // namespace qm::testing
