#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "core/privileged/PrivilegedExecuting.h"
#include "core/privileged/RebuildConfirmation.h"
#include "core/privileged/RebuildResult.h"
#include "core/privileged/SpotlightVolumeStatus.h"
#include "core/system/Authenticating.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/ToolPath.h"
#include "core/system/ToolResult.h"
#include "core/system/ToolRunning.h"

namespace qm {

// Spotlight's state of the listed volumes and rebuilds of their index, for the app; the rules of
// reading the indexing tool that the helper shares. Keeps no state: calls may run at once.
class SpotlightService {
public:
    // `privileged` is absent when the helper cannot be used; `mdutil` is fixed but for tests.
    SpotlightService(std::shared_ptr<ToolRunning> tools, std::shared_ptr<const ProcessInspecting> processes,
                     std::shared_ptr<PrivilegedExecuting> privileged, ToolPath mdutil = ToolPath::mdutil);

    // The volume's indexing state (the tool run as the user), the size of its index folder
    // (measured directly, else by the helper) and the Spotlight processes running now. Every
    // failure becomes a value; never throws.
    SpotlightVolumeStatus status(const VolumeInfo& volume) const;

    // Asks the helper to rebuild the confirmed volume's index, once the person at the computer has
    // been authenticated and the cleanup brake in force (read from `livePolicy` when given) allows
    // it. Throws SpotlightError, or what the helper connection throws; nothing is sent to the
    // helper before the authentication succeeded.
    RebuildResult requestRebuild(const RebuildConfirmation& confirmation, Authenticating& authenticator,
                                 CleanupBrakePrivilegedExecutor::LivePolicy livePolicy = {}) const;

    // The volumes the app shows: the root volume always; no network, read-only or Time Machine
    // backup volume.
    static bool isListed(const VolumeInfo& volume);
    // The six notes the Spotlight settings show, in order.
    static const std::vector<LocalizedMessage>& guidance();

    // True when the lower-cased report contains "indexing enabled"; false when it contains
    // "indexing disabled" or "indexing and searching disabled"; none otherwise.
    static std::optional<bool> parseIndexingEnabled(std::string_view output);
    // The index folder of the volume mounted at `mountPoint`: ".Spotlight-V100" at its top, for
    // the root volume on the data volume ("/System/Volumes/Data").
    static std::string indexFolder(const std::string& mountPoint);
    // Standard output followed directly by standard error, without white space or line breaks at
    // either end.
    static std::string trimmedOutput(const ToolResult& result);

private:
    std::optional<bool> readIndexing(const std::string& mountPoint, LocalizedMessage& text) const;
    void measureIndex(const std::string& mountPoint, SpotlightVolumeStatus& status) const;
    LocalizedMessage activity() const;

    std::shared_ptr<ToolRunning> tools_;
    std::shared_ptr<const ProcessInspecting> processes_;
    std::shared_ptr<PrivilegedExecuting> privileged_;
    ToolPath mdutil_;
};

}  // namespace qm
