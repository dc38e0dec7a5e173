#pragma once

#include <optional>
#include <string>

#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// One item a cleanup rule's check relied on: its absolute path, its identity when the check read
// one, and the digest the check computed for its contents, if any.
struct CleanupReference {
    std::string path;
    std::optional<FileIdentity> identity;
    std::optional<std::string> digest;

    bool operator==(const CleanupReference&) const = default;
};
QM_JSON_RECORD(CleanupReference, path, identity, digest)

}  // namespace qm
