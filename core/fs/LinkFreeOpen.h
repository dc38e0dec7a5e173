#pragma once

#include <string>

#include "core/base/FileDescriptor.h"

namespace qm {

// `path` (no "." or ".." components) opened with `flags` in one call that passes through no
// symbolic link and follows none, the last component's included: relative to `folder`, or from
// "/" when absolute. Closed on any failure (a link on the way, a missing component, a kernel
// without the call): the caller then walks the components to learn why.
FileDescriptor openWithoutLinks(int folder, const std::string& path, int flags);

}  // namespace qm
