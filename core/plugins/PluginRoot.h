#pragma once

#include <string>

#include "core/model/Json.h"
#include "core/model/PluginFormat.h"
#include "core/model/PluginRootScope.h"

namespace qm {

// One plug-in folder of one format: in the user's home or the machine's, its absolute path, and
// whether it is Avid's "Plug-Ins (Unused)" folder, where plug-ins the host should not load are kept.
struct PluginRoot {
    PluginFormat format = PluginFormat::vst2;
    PluginRootScope scope = PluginRootScope::user;
    std::string path;
    bool isUnusedFolder = false;

    bool operator==(const PluginRoot&) const = default;
};
QM_JSON_RECORD(PluginRoot, format, scope, path, isUnusedFolder)

}  // namespace qm
