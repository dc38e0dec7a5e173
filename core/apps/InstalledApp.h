#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// An installed application as its bundle's information property list describes it.
struct InstalledApp {
    std::optional<std::string> bundleID;
    // The display name, else the bundle name, else the bundle's file name without ".app".
    std::string name;
    std::optional<std::string> version;  // the short version string
    std::optional<std::string> build;    // the build version
    // The bundle's path, as it was asked for or found.
    std::string path;

    // The version to show: "1.2 (345)" when the build differs from the version, the version or
    // the build alone when that is all there is, else "unknown version".
    LocalizedMessage versionDescription() const;

    bool operator==(const InstalledApp&) const = default;
};
QM_JSON_RECORD(InstalledApp, bundleID, name, version, build, path)

}  // namespace qm
