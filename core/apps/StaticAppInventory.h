#pragma once

#include <vector>

#include "core/apps/AppInventorying.h"

namespace qm {

// Answers from a fixed list of applications: for tests and previews.
class StaticAppInventory final : public AppInventorying {
public:
    explicit StaticAppInventory(std::vector<InstalledApp> apps) : apps_(std::move(apps)) {}

    const std::vector<InstalledApp>& apps() const { return apps_; }

    // The first listed app with exactly this identifier.
    std::optional<InstalledApp> appWithBundleID(std::string_view bundleID) const override;
    // The first listed app with this name, ignoring case.
    std::optional<InstalledApp> appNamed(std::string_view name) const override;
    // The first listed app with exactly this path; else the bundle on disk.
    std::optional<InstalledApp> bundleInfo(std::string_view path) const override;

private:
    std::vector<InstalledApp> apps_;
};

}  // namespace qm
