#pragma once

#include <string>

namespace qm {

// The system's English description of an error number ("No such file or directory"), whatever
// the process locale, for messages that quote the system's reason.
std::string errnoDescription(int code);

}  // namespace qm
