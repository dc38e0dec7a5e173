#pragma once

#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/LocationStatus.h"
#include "core/plugins/PluginRoot.h"

namespace qm {

// How far the plug-in scan read one plug-in folder, with notes on what it passed over.
struct PluginRootCoverage {
    PluginRoot root;
    LocationStatus status;
    std::vector<LocalizedMessage> notes;

    bool operator==(const PluginRootCoverage&) const = default;
};
QM_JSON_RECORD(PluginRootCoverage, root, status, notes)

}  // namespace qm
