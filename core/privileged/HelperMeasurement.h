#pragma once
#include <memory>
#include <string>
#include "core/base/FileDescriptor.h"
#include "core/measure/MeasurementResult.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::HelperMeasurement {

// The helper's measurement of a checked path, as root, for an inspection or a removal: the item is
// taken by name from `itemFolder`, its folder as the check opened it without following a link,
// or else reached from "/" the same way (a folder swapped for a link after the check stops the
// measurement: root never reads where the user points it); no limits but the walk's own stall
// watchdog, no outside control, every entry judged by the engine's policy for the path (generic
// role, nothing exempted), the user's cloud folders not entered, and the manifest recorded on
// request. Blocks until the walk answers. Throws what the measurer throws.
MeasurementResult measure(const std::string& path, const ProtectionEngine& protection, bool recordManifest,
                          std::shared_ptr<const FileDescriptor> itemFolder = nullptr);

}  // namespace qm::HelperMeasurement
