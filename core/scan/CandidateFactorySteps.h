#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "core/base/SharedVector.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/ContentInspection.h"
#include "core/model/ContentRole.h"
#include "core/model/Evidence.h"
#include "core/model/FileIdentity.h"
#include "core/model/ProcessOwner.h"
#include "core/model/ProviderID.h"
#include "core/model/Restriction.h"
#include "core/protection/RemovalRefusal.h"
#include "core/rules/CleanupRuleChecking.h"
#include "core/scan/CheckedRemovalPlaces.h"
#include "core/scan/ScanContext.h"
#include "core/system/RunningProcess.h"

// Steps the candidate factory and re-inspection share.
namespace qm::CandidateFactory::Steps {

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

// Adds the owners the context's cleanup rules name for the unit (none without one), skipping those
// already listed.
void mergeRuleOwners(SharedVector<ProcessOwner>& owners, const std::optional<CleanupUnit>& unit,
                     const ScanContext& context);

// The restriction a scan records for the removal gate's first reason where that reason is the
// item's place (plug-in folders, cleanup-rule zones and units). None for the other reasons:
// protection makes the item's class and its count of protected locations inside, and a scan offers
// bundles and units only the Trash.
std::optional<Restriction> placeRestriction(const RemovalRefusal& refusal);

// The removal gate's places as the context's rules answer them; `onDisk` adds the plug-in rules'
// test by device and inode. One value per path keeps the rules' answers for the whole candidate.
CheckedRemovalPlaces scanPlaces(const ScanContext& context, bool onDisk);

// The gate's first reason for a path a source found, asked as a scan asks it (only to the Trash
// where that is the rule), of places from scanPlaces.
std::optional<RemovalRefusal> scanRefusal(const CheckedRemovalPlaces& places, const std::string& path,
                                          const ProviderID& source, const ScanContext& context);

// One fact a rule verified, as high-confidence filesystem evidence of the rule.
Evidence factEvidence(LocalizedMessage fact, std::string_view rule);

}  // namespace qm::CandidateFactory::Steps
