#pragma once

#include <cstdint>
#include <string>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/model/BinaryArchitectures.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"
#include "core/model/PluginBundleInfo.h"
#include "core/model/PluginFormat.h"
#include "core/model/PluginRootScope.h"

namespace qm {

// What the plug-in scan checked about one bundle: the bundle and the plug-in folder it was found
// in, the identities of the bundle folder, its Info.plist and its program, the Info.plist values,
// the program's architectures, when, and the fingerprint over them. It is never updated; before a
// move the bundle is compared with it. Any `version` reads from JSON; the re-check refuses all but
// the current one.
struct PluginBundleEvidence {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    PluginFormat format = PluginFormat::vst2;
    PluginRootScope scope = PluginRootScope::user;
    std::string root;
    std::string bundle;
    FileIdentity bundleIdentity;
    PluginBundleInfo info;
    FileIdentity infoIdentity;
    FileIdentity executableIdentity;
    BinaryArchitectures architectures;
    Timestamp assessedAt;
    std::string fingerprint;

    bool operator==(const PluginBundleEvidence&) const = default;
};
QM_JSON_RECORD(PluginBundleEvidence, version, format, scope, root, bundle, bundleIdentity, info, infoIdentity,
               executableIdentity, architectures, assessedAt, fingerprint)

}  // namespace qm
