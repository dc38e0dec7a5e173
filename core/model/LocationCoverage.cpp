/*
 * Tells a coverage entry's fixed label from a real path by comparing the path with the catalog's
 * English texts.
 */
#include "core/model/LocationCoverage.h"

#include "core/catalog/L.h"

namespace qm {

std::optional<LocalizedMessage> LocationCoverage::labelMessage() const {
    for (auto label : {L::core::simulator::coverageSimulators(), L::core::simulator::coverageRuntimes()}) {
        if (path == label.english) return label;
    }
    return std::nullopt;
}

}  // namespace qm
