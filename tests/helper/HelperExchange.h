#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "core/base/FileDescriptor.h"

namespace qm::testing {

// A connection to the helper's socket. Throws std::system_error.
FileDescriptor connectTo(const std::string& socketPath);

// One raw call on the helper's socket: connects, sends the request and authorization frames and
// reads the reply frame; none when the helper closed the connection without one.
std::optional<std::string> exchange(const std::string& socketPath, std::string_view request,
                                    std::string_view authorization);

// An authorization form as the app sends it: 32 random bytes.
std::string randomForm();

}  // namespace qm::testing
