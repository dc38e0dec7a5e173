#pragma once

#include <optional>
#include <string>

#include "core/base/Timestamp.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"

namespace qm {

// One measurement of a volume's space, taken before and after a removal run.
struct FreeSpaceSample {
    Timestamp timestamp;     // right after the values were read
    std::string volumePath;  // as the caller asked
    ByteCount available;     // 0 when the platform gives none
    std::optional<ByteCount> availableForImportantUsage;
    std::optional<ByteCount> total;

    bool operator==(const FreeSpaceSample&) const = default;
};
QM_JSON_RECORD(FreeSpaceSample, timestamp, volumePath, available, availableForImportantUsage, total)

}  // namespace qm
