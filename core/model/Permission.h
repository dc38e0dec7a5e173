#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// What removing or inspecting an item needs, and what a scan source needs to look at all.
// Its raw value is the case name. Permissions have no order.
enum class Permission { none, fullDiskAccess, administrator, dockerRunning, developerTools };
QM_JSON_ENUM(Permission, none, fullDiskAccess, administrator, dockerRunning, developerTools)

// The permission's title from the message catalog ("Full Disk Access"...).
LocalizedMessage title(Permission permission);

}  // namespace qm
