#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// Whether a protected location could be opened: its raw value is the case name.
enum class AccessState { readable, denied, absent };
QM_JSON_ENUM(AccessState, readable, denied, absent)

// One protected location of the home folder with what the probe found there. Listed by `path`.
struct ProtectedLocationAccess {
    LocalizedMessage name;
    std::string path;
    LocalizedMessage purpose;
    AccessState state = AccessState::absent;

    const std::string& id() const { return path; }

    bool operator==(const ProtectedLocationAccess&) const = default;
};
QM_JSON_RECORD(ProtectedLocationAccess, name, path, purpose, state)

}  // namespace qm
