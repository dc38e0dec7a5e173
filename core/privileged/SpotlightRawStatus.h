#pragma once
#include <optional>
#include <string>
#include "core/model/Json.h"

namespace qm {

// The helper's raw answer about one volume's indexing: the indexing tool's report as it wrote it.
struct SpotlightRawStatus {
    std::string volume;  // the mount point the status is about
    // Whether the report says indexing is on; none when it does not tell.
    std::optional<bool> indexingEnabled;
    std::string rawOutput;
    bool operator==(const SpotlightRawStatus&) const = default;
};
QM_JSON_RECORD(SpotlightRawStatus, volume, indexingEnabled, rawOutput)

}  // namespace qm
