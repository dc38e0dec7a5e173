#pragma once

#include <optional>
#include <string>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"

namespace qm {

// One entry of the user's Always keep list, identified by `id`. The store that adds an entry
// normalises its path; "note" is left out of the JSON when there is none.
struct Exclusion {
    Uuid id{};
    std::string path{};
    std::optional<std::string> note{};
    Timestamp createdAt{};

    bool operator==(const Exclusion&) const = default;
};
QM_JSON_RECORD(Exclusion, id, path, note, createdAt)

}  // namespace qm
