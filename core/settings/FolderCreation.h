#pragma once

#include <string>

namespace qm {

// Makes the folder and every missing folder above it. An existing folder (also one reached
// through a link) is fine; anything else in the way fails. Throws FileSystemError.
void createFolderWithParents(const std::string& path);

}  // namespace qm
