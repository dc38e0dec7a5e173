#pragma once

#include "core/model/BinaryArchitectures.h"
#include "core/model/FileIdentity.h"
#include "core/model/PluginBundleInfo.h"

namespace qm {

// One successful read of a plug-in bundle: its Info.plist facts, the identities of the Info.plist
// and of the program file as they were opened, and the program's architectures. Equal when every
// field is, both identities in full.
struct PluginBundleStructure {
    PluginBundleInfo info;
    FileIdentity infoIdentity;
    FileIdentity executableIdentity;
    BinaryArchitectures architectures;

    bool operator==(const PluginBundleStructure&) const = default;
};

}  // namespace qm
