#pragma once

#include <string>

namespace qm::testing {

// Throws std::system_error for the current errno, saying what was attempted ("mkdir /tmp/x").
[[noreturn]] void throwErrno(const std::string& action);

}  // namespace qm::testing
