#pragma once

#include <optional>

#include "core/catalog/LocalizedMessage.h"
#include "core/providers/docker/DockerInventory.h"

namespace qm {

// The inventory a scan read, and why it is incomplete when the disk usage listing, the one
// source of images, volumes, build cache and sizes, gave nothing.
struct DockerInventoryLoad {
    DockerInventory inventory;
    std::optional<LocalizedMessage> incompleteReason;
};

}  // namespace qm
