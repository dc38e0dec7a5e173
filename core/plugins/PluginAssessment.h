#pragma once

#include <optional>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/FileIdentity.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/PluginBundleSummary.h"
#include "core/plugins/PluginBundleStructure.h"
#include "core/plugins/PluginTarget.h"

namespace qm {

// The judgement of one plug-in bundle: what holds it back, what was found, the bundle as read,
// and the evidence removal later accepts it against, present exactly when nothing blocks.
struct PluginAssessment {
    PluginTarget target;
    std::vector<LocalizedMessage> blockers;
    std::vector<LocalizedMessage> facts;
    std::optional<PluginBundleStructure> structure;
    std::optional<PluginBundleEvidence> evidence;

    bool operator==(const PluginAssessment&) const = default;
};

}  // namespace qm

namespace qm::PluginRules {

// Reads the bundle (no link followed, nothing run) and judges it. `identity` is the bundle path's
// own, taken by the caller with lstat; anything but a folder is refused unread. `now` is recorded.
// Never fails: every problem is a blocker.
PluginAssessment assess(const PluginTarget& target, const std::optional<FileIdentity>& identity, Timestamp now);

// The display facts of the assessment; without a structure, no Info.plist values and the
// architectures unknown because the program could not be read.
PluginBundleSummary summary(const PluginAssessment& assessment);

}  // namespace qm::PluginRules
