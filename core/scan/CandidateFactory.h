#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>
#include "core/base/FileDescriptor.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/Candidate.h"
#include "core/model/ContentInspection.h"
#include "core/model/ContentRole.h"
#include "core/model/DeletionMethod.h"
#include "core/model/Evidence.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/ItemClass.h"
#include "core/model/LocationCoverage.h"
#include "core/model/Permission.h"
#include "core/model/Priority.h"
#include "core/model/ProcessOwner.h"
#include "core/model/ProtectedMatch.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProviderID.h"
#include "core/model/Recreatability.h"
#include "core/model/Restriction.h"
#include "core/scan/ScanContext.h"
#include "core/system/RunningProcess.h"

// The one place where a path a source found becomes a reviewed candidate (or nothing), and where
// a candidate is looked at again before a plan is built from it. Stateless; every operation may
// run on many scan threads at once.
namespace qm::CandidateFactory {

// A source's description of one path.
struct PathDescription {
    ProviderID provider;  // "pluginCleaner" for the Plugin Cleaner
    std::string group;
    std::string path;  // may begin with "~"
    // The path's identity as the source's own listing has just given it, which is then not
    // looked at again; none: the factory lstats the path.
    std::optional<FileIdentity> identity;
    // The folder the path is in, as the source opened it: the walk takes the item from it by name.
    std::shared_ptr<const FileDescriptor> folder;
    LocalizedMessage name;
    std::optional<LocalizedMessage> owner;
    ItemClass itemClass = ItemClass::notInspected;  // proposed
    std::optional<Priority> priority;               // proposed
    LocalizedMessage summary;
    LocalizedMessage consequence;
    Recreatability recreatability;
    std::vector<Evidence> evidence;
    std::vector<LocalizedMessage> uncertainty;
    std::vector<Restriction> restrictions;  // what the source already knows holds the item back
    // What else holds the item back, read from the names its folder lists; put right after
    // `restrictions`. Given the names the measuring walk listed, so that the folder is not listed
    // twice, or null when the walk listed none (then the source looks for itself).
    std::function<std::vector<Restriction>(const std::vector<std::string>* listedNames)> restrictionsFromNames;
    Permission requiredPermission = Permission::none;
    std::vector<DeletionMethod> methods;
    std::set<ProtectionCategory> protectionExemptions;  // not applied by the walk of this item
    std::optional<MeasureOptions> measureOptions;       // none: the scan's defaults
    ContentRole contentRole = ContentRole::generic;
    std::vector<ExecutionPrecondition> preconditions;
    std::vector<ProcessOwner> owners;  // programs that may be using the item
};

// makePathCandidate's signature, for sources that let tests watch or fail their requests.
using MakeCandidate = std::function<std::optional<Candidate>(const PathDescription&, const ScanContext&)>;

// The candidate for the path: its identity, protection, measurement and inspection under the
// scan's I/O budget, the cleanup-rule or plug-in assessment, the restrictions, evidence and
// uncertainty all this yields, and whether it belongs to the recommended selection. None when the
// path is excluded by the scope or does not normalise, cannot be lstat-ed (or, given its identity,
// is not found by its walk, or is no longer the item listed there once walked), or was inspected
// completely and holds no file. Throws only what the measurement throws (CancellationError when
// the scan is cancelled).
std::optional<Candidate> makePathCandidate(const PathDescription& description, const ScanContext& context);

// Looks at a path or simulator-device candidate with a recorded inspection again, just before a
// plan is built: owners and restrictions recomputed, contents measured again (through the helper
// when the candidate needs it), rule and plug-in evidence assessed again. Every problem becomes a
// restriction on the returned copy; any restriction clears its recommendation. Other candidates
// come back unchanged. Never throws.
Candidate reinspect(const Candidate& candidate, const ScanContext& context);

// Stores the inspection in the candidate and appends the restrictions it implies: protected
// items, gaps, items to review.
void applyInspection(const ContentInspection& inspection, Candidate& candidate);

// True when every entry's confidence is high (also for none).
bool allEvidenceHigh(const std::vector<Evidence>& evidence);

// The inspection without the review examples whose path is in `settled`, its review count
// lowered by their number (not below 0).
ContentInspection withoutSettledReviews(const ContentInspection& inspection, const std::set<std::string>& settled);

// The abbreviated path of the match, " — ", and its reason.
LocalizedMessage protectedExampleMessage(const ProtectedMatch& match, const ScanContext& context);

// The restrictions for the running processes of one owner (as ProcessOwner matching gives them):
// one per display name (the owner's name, else the process's) not yet in `reportedNames`, which
// it extends: `dependency` when the owner blocks removal, else `runningProcess`.
std::vector<Restriction> runningOwnerRestrictions(const std::vector<RunningProcess>& processes,
                                                  const ProcessOwner& owner, std::set<std::string>& reportedNames);

// "<name> (pid <pid>) is running. <action>"
LocalizedMessage ownerRunningMessage(const std::string& name, std::int32_t pid, const LocalizedMessage& action);

// The coverage record of one location from its measurement: not present without one; scanned,
// partial or access required by the size's basis.
LocationCoverage coverage(const std::string& path, const ProviderID& provider,
                          const std::optional<MeasurementResult>& result, double duration);

// The owner for an application that must be quit before its data is removed, recognised by the
// executable path fragments, for the scanning user.
ProcessOwner appOwner(const ScanContext& context, const std::string& appName,
                      const std::vector<std::string>& executableFragments);

// The last path component of each match's path (a trailing "/" ignored).
std::vector<std::string> exampleNames(std::span<const ProtectedMatch> matches);

// The messages of re-inspection.
LocalizedMessage unreachableMessage(const std::string& path);
LocalizedMessage helperFailedMessage(const std::string& reason);
LocalizedMessage helperFailedMessage(const LocalizedMessage& reason);
LocalizedMessage inspectFailedMessage(const std::string& errorText);
LocalizedMessage processRunningInsideMessage(const std::string& name, std::int32_t pid);

}  // namespace qm::CandidateFactory
