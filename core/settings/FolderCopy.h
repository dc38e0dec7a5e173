#pragma once

#include <string>

namespace qm {

// Copies the folder `source` to `destination`, which must not exist yet, without following any
// symbolic link: folders, regular files (contents, permission bits and modification time) and
// links (as links, with the same target). Any other kind of item fails the copy. `source` itself
// must be a folder, not a link. Throws FileSystemError; a failed copy may leave a partial
// destination behind for the caller to remove.
void copyFolder(const std::string& source, const std::string& destination);

}  // namespace qm
