#pragma once

#include <string>

#include "core/fs/FreeSpaceSample.h"

namespace qm {

// Measures the free space of the volume holding a path.
class FreeSpaceMetering {
public:
    virtual ~FreeSpaceMetering() = default;
    // Throws FileSystemError when the volume's values cannot be read.
    virtual FreeSpaceSample sample(const std::string& volumePath) const = 0;
};

}  // namespace qm
