#pragma once

#include <optional>

#include "core/base/Timestamp.h"
#include "core/plugins/PluginLocations.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

// What the app model asks of the Plugin Cleaner's own model. GUI thread only.
class PluginCleanerModeling {
public:
    virtual ~PluginCleanerModeling() = default;
    // When the last plug-in scan ended (finished or cancelled); none while none has ended.
    virtual std::optional<Timestamp> scannedAt() const = 0;
    // Whether a plug-in scan may start now.
    virtual bool canScan() const = 0;
    // Starts a plug-in scan, cancelling one in progress.
    virtual void scan() = 0;
    // Asks the Plugin Cleaner's search field for the keyboard focus.
    virtual void requestSearchFocus() = 0;
    // Recomputes which plug-in bundles may be selected and drops the others from its selection.
    virtual void refreshSelectable() = 0;
    // Opens the plan sheet again for its selection and builds the plan with fresh checks.
    virtual void openPlanReview() = 0;
    // Judges its plug-in bundles again under the protection (which only ever adds protection).
    virtual void applyProtection(const ProtectionEngine& protection, const PluginLocations& locations) = 0;
};

}  // namespace qm
