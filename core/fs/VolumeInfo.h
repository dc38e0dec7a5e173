#pragma once

#include <optional>
#include <string>

#include "core/model/ByteCount.h"
#include "core/model/Json.h"

namespace qm {

// One mounted volume as the Spotlight screen and the helper see it. A fact the platform does
// not give counts as false; capacities it does not give are absent.
struct VolumeInfo {
    std::string mountPoint{};
    std::string name{};            // the last component of the mount point when there is no name
    std::string fileSystemType{};  // "" when unknown
    bool isRootVolume = false;
    bool isInternal = false;
    bool isRemovable = false;
    bool isNetwork = false;
    bool isReadOnly = false;
    std::optional<ByteCount> totalCapacity{};
    std::optional<ByteCount> availableCapacity{};
    std::optional<ByteCount> availableForImportantUsage{};

    bool operator==(const VolumeInfo&) const = default;
};
QM_JSON_RECORD(VolumeInfo, mountPoint, name, fileSystemType, isRootVolume, isInternal, isRemovable, isNetwork,
               isReadOnly, totalCapacity, availableCapacity, availableForImportantUsage)

}  // namespace qm
