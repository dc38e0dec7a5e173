#pragma once

#include <string>

#include "core/fs/FreeSpaceMetering.h"

namespace qm {

// The system's meter: statvfs of the path. Linux gives no capacity "for important use" (the
// space the system could free on demand), so that value stays absent.
class FreeSpaceMeter final : public FreeSpaceMetering {
public:
    FreeSpaceSample sample(const std::string& volumePath) const override;
};

}  // namespace qm
