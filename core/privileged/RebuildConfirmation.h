#pragma once
#include <string>
#include <string_view>
#include "core/base/Timestamp.h"

namespace qm {

// The user's confirmation of a Spotlight index rebuild. Only its token travels in a request,
// where the helper checks that it names the volume to rebuild. Never encoded.
struct RebuildConfirmation {
    // The fixed text every token begins with; the app and the helper share it.
    static constexpr std::string_view tokenPrefix = "qm-rebuild-ok:";

    std::string volumeMountPoint;
    std::string volumeName;  // shown in the authentication prompt
    Timestamp confirmedAt{};

    // The prefix followed by the mount point, with nothing in between.
    std::string token() const { return token(volumeMountPoint); }
    static std::string token(std::string_view mountPoint) { return std::string(tokenPrefix) + std::string(mountPoint); }

    bool operator==(const RebuildConfirmation&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::RebuildConfirmation> {
    std::size_t operator()(const qm::RebuildConfirmation& confirmation) const;
};
