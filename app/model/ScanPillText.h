#pragma once

#include <cstdint>
#include <vector>

#include "app/model/ModelScanState.h"
#include "app/model/ProviderInfo.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/scan/ScanResults.h"

namespace qm {

class Localizer;

// The texts of the scan status pill, from the scan's state and results alone.
class ScanPillText {
public:
    // "Scanning Docker… 3 of 15 sources · 120 items": the running source whose rendered title
    // sorts first, or the form without a source when no running id is a known source.
    static LocalizedMessage progressText(ModelScanState state, const ScanResults& results,
                                         const std::vector<ProviderInfo>& providers, std::int64_t enabledSources,
                                         const Localizer& localizer);
    // "Scan complete · 120 items", then the locations that need access and the failed sources
    // when there are any, joined by " · ".
    static LocalizedMessage summaryText(ModelScanState state, const ScanResults& results);
};

}  // namespace qm
