#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/measure/Manifest.h"
#include "core/model/ContentInspection.h"
#include "core/model/FileIdentity.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// What one folder measurement found: the size, what was denied, the protected entries met, the
// inspection of the contents and, on request, the manifest that permanent removal checks every
// entry against. A value without resources.
struct MeasurementResult {
    // Every counted entry's path relative to the measured root ("" for the root itself) with its
    // identity as the walk saw it, in path order.
    using Manifest = qm::Manifest;

    SizeMeasurement size;
    // Folders and entries that could not be read for lack of permission, at most
    // DirectoryMeasurer::maxDeniedRecorded (the root alone when the root itself is denied).
    std::vector<std::string> deniedPaths;
    // The paths of the protected examples, in order; matchedCount counts them all.
    std::vector<std::string> matchedPaths;
    std::int64_t matchedCount = 0;
    // Cut short by an entry or time budget, or given up on by the watchdog.
    bool wasTruncated = false;
    ContentInspection inspection;
    // Present only when asked for; no manifest differs from an empty one.
    std::optional<Manifest> manifest;
    // The names the root folder lists, in the order it lists them: only when asked for
    // (MeasureOptions::keepRootNames) and the root is a folder the walk listed.
    std::optional<std::vector<std::string>> rootNames;

    bool operator==(const MeasurementResult&) const = default;
};

}  // namespace qm
