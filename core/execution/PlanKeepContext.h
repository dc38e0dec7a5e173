#pragma once

#include <map>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginKeepContext.h"

namespace qm {

// The host choices plug-ins are judged under, as plan checks read them: the fingerprint a plug-in
// item records (64 lower-case hexadecimal digits), and the keep reason's message of each format
// that the choices keep. A format without an entry may be released.
struct PlanKeepContext {
    std::string fingerprint;
    std::map<PluginFormat, LocalizedMessage> keepReasons;

    // The context's fingerprint, and the keep rules' reason for every format they keep under it.
    static PlanKeepContext from(const PluginKeepContext& context);

    bool operator==(const PlanKeepContext&) const = default;
};

}  // namespace qm
