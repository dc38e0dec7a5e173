#pragma once

#include <optional>
#include <string>

#include "core/model/BinaryArchitectures.h"
#include "core/model/Json.h"
#include "core/model/PluginBundleInfo.h"
#include "core/model/PluginFormat.h"
#include "core/model/PluginRootScope.h"

namespace qm {

// The display facts of one plug-in bundle that its candidate carries: format, folder scope and
// path, the Info.plist values when the bundle could be read, and the program's architectures.
struct PluginBundleSummary {
    PluginFormat format = PluginFormat::vst2;
    PluginRootScope scope = PluginRootScope::user;
    std::string root;
    std::optional<PluginBundleInfo> info;
    BinaryArchitectures architectures;

    bool operator==(const PluginBundleSummary&) const = default;
};
QM_JSON_RECORD(PluginBundleSummary, format, scope, root, info, architectures)

}  // namespace qm
