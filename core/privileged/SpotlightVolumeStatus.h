#pragma once
#include <optional>
#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/fs/VolumeInfo.h"
#include "core/model/ByteCount.h"

namespace qm {

// What one status check found about a volume's Spotlight index.
struct SpotlightVolumeStatus {
    VolumeInfo volume;
    // As the indexing tool reports it; none when its output says neither or it did not run.
    std::optional<bool> indexingEnabled;
    LocalizedMessage statusText;
    // Allocated size of the index folder; none when not measured.
    std::optional<ByteCount> indexSize;
    // How the size was obtained, or why there is none.
    LocalizedMessage indexSizeNote;
    // How many Spotlight worker processes run now.
    LocalizedMessage observedActivity;
    bool operator==(const SpotlightVolumeStatus&) const = default;
};

}  // namespace qm
