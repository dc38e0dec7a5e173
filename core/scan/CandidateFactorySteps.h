#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "core/fs/FileIdentity.h"
#include "core/model/ContentInspection.h"
#include "core/model/ContentRole.h"
#include "core/model/Evidence.h"
#include "core/model/LocalizedMessage.h"
#include "core/model/ProcessOwner.h"
#include "core/model/ProviderID.h"
#include "core/model/Restriction.h"
#include "core/protection/RunningProcess.h"
#include "core/scan/CleanupRuleChecking.h"

// Steps the candidate factory and re-inspection share.
namespace qm::CandidateFactory::Steps {

// The source identifier of the Plugin Cleaner, which is no registered provider.
inline const ProviderID pluginCleaner{"pluginCleaner"};

// The content role a walk of the item takes: a recognised plug-in bundle is walked as one, a
// cleanup-rule unit by its rule ("HS2" as build output, the others as dependency trees); a role of
// plug-in bundle from anywhere else counts as generic.
ContentRole walkRole(bool isPluginTarget, const std::optional<CleanupUnit>& unit, ContentRole proposed);

// `containsItemsToReview` with the inspection's count and the names of its first three examples.
Restriction itemsToReview(const ContentInspection& inspection);

// The running-owner restrictions of every owner, owner after owner, each owner with its own set
// of reported names.
std::vector<Restriction> ownerRestrictions(const std::vector<ProcessOwner>& owners,
                                          const std::vector<RunningProcess>& processes);

// One fact a rule verified, as high-confidence filesystem evidence of the rule.
Evidence factEvidence(LocalizedMessage fact, std::string_view rule);

}  // namespace qm::CandidateFactory::Steps
