// The Spotlight screen's actions: the volumes' index state and a rebuild of one index.
#include <algorithm>
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/Attempt.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Why the cleanup brake stops a rebuild now, or none.
std::optional<LocalizedMessage> spotlightBrakeReason(const std::optional<CleanupBrake>& brake) {
    if (!brake) return std::nullopt;
    return brake->reason(ProviderID::spotlight);
}

}  // namespace

void AppModel::refreshSpotlight(Done done) {
    setSpotlightMessage(std::nullopt);
    setSpotlightLoading(true);
    WorkerFlow::run(
        this,
        [listVolumes = services_.volumes] {
            std::vector<VolumeInfo> volumes = listVolumes();
            // Whether a volume holds a backup is read from its disk.
            std::erase_if(volumes, [](const VolumeInfo& volume) { return !SpotlightService::isListed(volume); });
            return volumes;
        },
        [this, done = std::move(done)](WorkOutcome<std::vector<VolumeInfo>> outcome) mutable {
            if (auto failure = outcome.failure()) {
                setSpotlightMessage(L::model::spotlightVolumesNotListed(*failure));
                return continueSpotlight({}, {}, std::move(done));
            }
            continueSpotlight(std::move(outcome.value()), {}, std::move(done));
        });
}

void AppModel::continueSpotlight(std::vector<VolumeInfo> volumes, std::vector<SpotlightVolumeStatus> found, Done done) {
    if (found.size() == volumes.size()) {
        setSpotlight(std::move(found));
        setSpotlightLoading(false);
        if (done) done();
        return;
    }
    VolumeInfo next = volumes[found.size()];
    WorkerFlow::run(
        this, [service = services_.spotlight, next = std::move(next)] { return service->status(next); },
        [this, volumes = std::move(volumes), found = std::move(found),
         done = std::move(done)](WorkOutcome<SpotlightVolumeStatus> outcome) mutable {
            // The screen sees the list grow one volume at a time; a status that could not be read
            // says so, and the next volume is read all the same.
            if (auto failure = outcome.failure()) {
                found.push_back(SpotlightVolumeStatus{volumes[found.size()],
                                                      std::nullopt,
                                                      L::spotlight::statusUnavailable(),
                                                      std::nullopt,
                                                      std::move(*failure),
                                                      {}});
            } else {
                found.push_back(std::move(outcome.value()));
            }
            setSpotlight(found);
            continueSpotlight(std::move(volumes), std::move(found), std::move(done));
        });
}

void AppModel::rebuildSpotlightIndex(VolumeInfo volume, Done done) {
    if (spotlightApprovalPending_) return;
    if (auto reason = spotlightBrakeReason(cleanupBrake())) {
        setSpotlightMessage(std::move(reason));
        return;
    }
    setSpotlightApprovalPending(true);
    WorkerFlow::run(
        this,
        [brakeStore = services_.brakeStore, service = services_.spotlight, authenticator = services_.authenticator,
         livePolicy = livePolicy(), clock = services_.clock, volume = std::move(volume)] {
            if (brakeStore) {
                brakeStore->refreshIfStale();
                if (auto reason = spotlightBrakeReason(brakeStore->brake())) return *reason;
            }
            // Confirmed now: the wait for the brake's answer is not part of the confirmation's age.
            const RebuildConfirmation confirmation{volume.mountPoint, volume.name, clock()};
            // The brake in force right before the request is sent decides.
            const auto rebuild =
                attempt([&] { return service->requestRebuild(confirmation, *authenticator, livePolicy); });
            if (rebuild.failure) return L::model::spotlightRebuildFailed(*rebuild.failure);
            const std::string& output = rebuild.value->output;
            if (output.empty()) return L::model::spotlightRebuildRequested(confirmation.volumeName);
            return L::model::spotlightRebuildRequestedWithOutput(confirmation.volumeName, output);
        },
        [this, done = std::move(done)](WorkOutcome<LocalizedMessage> outcome) {
            auto failure = outcome.failure();
            setSpotlightMessage(failure ? L::model::spotlightRebuildFailed(*failure) : std::move(outcome.value()));
            setSpotlightApprovalPending(false);
            if (done) done();
        });
}

}  // namespace qm
