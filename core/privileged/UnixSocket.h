#pragma once
#include <sys/types.h>

#include <string>
#include "core/base/FileDescriptor.h"

// The helper's transport: Unix stream sockets named by a path. Both descriptors close on exec.
namespace qm::UnixSocket {

// A socket connected to the one listening at `path`. Throws std::system_error (ENAMETOOLONG for
// a path the address cannot hold).
FileDescriptor connect(const std::string& path);

// A socket bound at `path` (which must not exist), given `mode`, and listening. Throws
// std::system_error.
FileDescriptor listen(const std::string& path, mode_t mode, int backlog);

}  // namespace qm::UnixSocket
