#pragma once
#include <cstdint>
#include <string>
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// One item directly inside the root user's Trash, as the helper lists it.
struct TrashEntry {
    std::string path;
    FileIdentity identity;       // when it was listed
    std::uint32_t ownerUID = 0;  // the identity's uid
    bool operator==(const TrashEntry&) const = default;
};
QM_JSON_RECORD(TrashEntry, path, identity, ownerUID)

}  // namespace qm
