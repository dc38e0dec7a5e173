#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/LocationStatus.h"
#include "core/model/ProviderID.h"

namespace qm {

// One location one source looked at, and how far it was read.
struct LocationCoverage {
    std::string path{};  // absolute, or a fixed label for a location that is not a path
    ProviderID providerID{};
    LocationStatus status{};
    double duration = 0;  // seconds spent on it

    // The message to show in place of `path` when the path is one of the fixed labels
    // ("Simulators", "Simulator runtimes", matched exactly); none for a real path.
    std::optional<LocalizedMessage> labelMessage() const;

    bool operator==(const LocationCoverage&) const = default;
};
QM_JSON_RECORD(LocationCoverage, path, providerID, status, duration)

}  // namespace qm
