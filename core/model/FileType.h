#pragma once

#include "core/model/Json.h"

namespace qm {

// The kind of an item, from the file-type bits of its status record. Written as the case name.
enum class FileType { regular, directory, symlink, other };
QM_JSON_ENUM(FileType, regular, directory, symlink, other)

}  // namespace qm
