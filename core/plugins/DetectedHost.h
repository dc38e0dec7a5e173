#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/DAWFamily.h"
#include "core/model/Json.h"
#include "core/plugins/HostInstall.h"

namespace qm {

// One music host application found on disk: its family (from its name), its name and path as
// found, and what its Info.plist says. It is established when its bundle identifier confirms the
// family; only then is its version kept.
struct DetectedHost {
    DAWFamily family = DAWFamily::abletonLive;
    std::string name;     // the application folder's name without its extension
    std::string appPath;  // as listed
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> version;
    bool isEstablished = false;

    // The leading number of the version of an established host, when it is a positive decimal
    // ("12.0.1" gives 12, "2024.1 (build 7)" 2024, ".5" 5); none otherwise.
    std::optional<std::int64_t> majorVersion() const;
    HostInstall hostInstall() const { return {name, majorVersion()}; }

    bool operator==(const DetectedHost&) const = default;
};
QM_JSON_RECORD(DetectedHost, family, name, appPath, bundleIdentifier, version, isEstablished)

}  // namespace qm
