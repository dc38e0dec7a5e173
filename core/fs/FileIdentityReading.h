#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/model/FileIdentity.h"

namespace qm {

// Reads items' identities from the disk, never following a symbolic link.

// The identity a status record describes. Never fails.
FileIdentity identityFromStat(const struct stat& status);
FileIdentity identityFromStatx(const struct statx& status);
// The item at the path itself (a final symbolic link is described, not its target).
// Throws FileSystemError mapped from errno, naming the path.
FileIdentity lstatIdentity(const std::string& path);
// As lstatIdentity, with none for an item that cannot be examined (gone, denied, not a path).
std::optional<FileIdentity> lstatIdentityIfPresent(const std::string& path);
// As lstatIdentity, with none only for an item that is not there (no such entry, or a folder on
// its way that is not one): any other failure, such as denied access, throws.
std::optional<FileIdentity> lstatIdentityUnlessMissing(const std::string& path);
// The entry `name` of an open folder, without following a link. Errors name `path`, the full
// path the caller works on. Throws FileSystemError.
FileIdentity fstatatIdentity(int directoryFD, const std::string& name, const std::string& path);

}  // namespace qm
