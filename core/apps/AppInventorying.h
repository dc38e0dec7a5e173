#pragma once

#include <optional>
#include <string_view>

#include "core/apps/InstalledApp.h"

namespace qm {

// Whether an application is installed, and which version. Every question reads afresh and never
// fails: whatever cannot be found or read gives none. Implementations may be called from several
// threads at once.
class AppInventorying {
public:
    virtual ~AppInventorying() = default;

    // An installed application with this bundle identifier (exact case).
    virtual std::optional<InstalledApp> appWithBundleID(std::string_view bundleID) const = 0;
    // An installed application with this name (without ".app").
    virtual std::optional<InstalledApp> appNamed(std::string_view name) const = 0;
    // The application bundle at this path.
    virtual std::optional<InstalledApp> bundleInfo(std::string_view path) const = 0;
};

}  // namespace qm
