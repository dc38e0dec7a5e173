#pragma once

#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// The proof that a candidate is a verified copy of a file that stays: the survivor's path and
// identity when the copy was verified, the SHA-256 of the common contents (64 lower-case hex
// digits), the metadata in which the two differ, and when.
struct DuplicateInfo {
    std::string survivorPath;
    FileIdentity survivorIdentity;
    std::string sha256;
    std::vector<LocalizedMessage> metadataDifferences;
    Timestamp verifiedAt;

    bool operator==(const DuplicateInfo&) const = default;
};
QM_JSON_RECORD(DuplicateInfo, survivorPath, survivorIdentity, sha256, metadataDifferences, verifiedAt)

}  // namespace qm
