#pragma once

#include <string>
#include <vector>

#include "core/apps/AppInventorying.h"

namespace qm {

// The applications in the application folders, read from their bundles. The registry of
// applications by bundle identifier is a scan of the same folders' "*.app" entries (folders in
// order, entries by name), the first bundle with that identifier winning.
class LaunchServicesAppInventory final : public AppInventorying {
public:
    explicit LaunchServicesAppInventory(std::vector<std::string> applicationDirectories)
        : applicationDirectories_(std::move(applicationDirectories)) {}

    // "/Applications", home + "/Applications", "/System/Applications", "/Applications/Utilities".
    static LaunchServicesAppInventory forHome(const std::string& home);

    const std::vector<std::string>& applicationDirectories() const { return applicationDirectories_; }

    std::optional<InstalledApp> appWithBundleID(std::string_view bundleID) const override;
    // The first folder holding "<name>.app" with a readable bundle.
    std::optional<InstalledApp> appNamed(std::string_view name) const override;
    std::optional<InstalledApp> bundleInfo(std::string_view path) const override;

private:
    std::vector<std::string> applicationDirectories_;
};

}  // namespace qm
