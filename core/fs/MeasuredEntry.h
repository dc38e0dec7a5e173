#pragma once

#include <string>

#include "core/model/FileIdentity.h"

namespace qm {

// One entry of a folder listing: its absolute path and its own status snapshot (a final symbolic
// link described, not followed).
struct MeasuredEntry {
    std::string path;
    FileIdentity identity;

    bool operator==(const MeasuredEntry&) const = default;
};

}  // namespace qm
