#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/model/PluginLastRun.h"
#include "core/base/Timestamp.h"
#include "core/execution/PlanKeepContext.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"
#include "core/plugins/PluginKeepContext.h"
#include "core/plugins/PluginLocations.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

class AppModel;

// What the app model asks of the Plugin Cleaner's own model, which lives in a folder above it.
// GUI thread only, but for the function livePluginContext returns.
class PluginCleanerModeling {
public:
    virtual ~PluginCleanerModeling() = default;
    // Called once at the end of the app model's construction; the model keeps it weakly.
    virtual void attach(AppModel& app) = 0;
    // When the last plug-in scan ended (finished or cancelled); none while none has ended.
    virtual std::optional<Timestamp> scannedAt() const = 0;
    // Whether a plug-in scan may start now.
    virtual bool canScan() const = 0;
    // Starts a plug-in scan when one may start.
    virtual void scan() = 0;
    virtual bool isScanning() const = 0;
    // The number of the current plug-in scan; it grows when a scan starts.
    virtual std::int64_t generation() const = 0;
    // The scanned bundles by id, and the ids the user ticked.
    virtual const std::map<CandidateID, Candidate>& bundles() const = 0;
    virtual const std::set<CandidateID>& selectedIds() const = 0;
    // Stores bundles checked again for a plan, each under its id; removes nothing.
    virtual void applyCheckedCandidates(const std::vector<Candidate>& candidates) = 0;
    // After a run of a Plugin Cleaner plan: forgets the bundles it removed or moved to the Trash,
    // empties the selection, and keeps the run's summary until the next plug-in scan.
    virtual void applyRunResults(const std::vector<CandidateID>& removed) = 0;
    virtual void clearSelection() = 0;
    virtual void setLastRun(std::optional<PluginLastRun> value) = 0;
    // Asks the Plugin Cleaner's search field for the keyboard focus.
    virtual void requestSearchFocus() = 0;
    // Recomputes which plug-in bundles may be selected and drops the others from its selection.
    virtual void refreshSelectable() = 0;
    // Judges its plug-in bundles again under the protection (which only ever adds protection).
    virtual void applyProtection(const ProtectionEngine& protection, const PluginLocations& locations) = 0;
    // The host choices and detected hosts the keep rules judge under now.
    virtual PluginKeepContext keepContext() const = 0;
    // The plan form of keepContext as it was last seen on the GUI thread, while the plug-in scan
    // numbered `generation` is the current one; none once another has started. Callable from any
    // thread, also after the model is gone (then the last value).
    virtual std::function<std::optional<PlanKeepContext>()> livePluginContext(std::int64_t generation) const = 0;
};

}  // namespace qm
