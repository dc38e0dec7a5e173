/*
 * Offers old npm debug logs one by one while keeping the newest ones. The scan lists the log
 * folder, drops what is not a regular file, sorts by modification time and splits the list at a
 * fixed count. Each log past that point becomes its own candidate, tied by a precondition to the
 * state of the logs that are kept.
 */
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/SourceListing.h"

namespace qm {

namespace {

namespace dev = L::core::dev;
// With five logs, indexes 0 to 2 are kept and 3 and 4 are offered; with three or fewer nothing is
// offered.
constexpr std::size_t keptLogs = 3;

// One set serves both the check during the scan and the process owner in each description, so the
// two can't drift apart.
const std::set<std::string>& npmProcessNames() {
    static const std::set<std::string> names{"npm", "node", "npx"};
    return names;
}

// An old log goes only while npm is still not running and the newer logs kept in its place are
// still there: a log that has become one of the newest is kept as they are.
CandidateFactory::PathDescription oldLogDescription(const std::string& path,
                                                    ExecutionPrecondition::EntriesUnchanged newerLogs) {
    CandidateFactory::PathDescription description;
    description.provider = DevelopmentCacheProvider::providerID;
    description.group = "Shared caches";
    description.path = path;
    description.name = dev::npmLogName(std::string(lastPathComponent(path)));
    description.owner = dev::ownerNodeNpm();
    description.itemClass = ItemClass::recreatable;
    description.priority = Priority::reviewFirst;
    description.summary = dev::npmLogSummary();
    description.consequence = dev::npmLogConsequence();
    description.recreatability = {Recreatability::Automatic{dev::npmLogRecreate()}};
    description.evidence = {
        {dev::npmLogEvidence(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, ruleIDs::npmCache}};
    description.requiredPermission = Permission::none;
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    description.contentRole = ContentRole::generic;
    // The scan has already found npm idle, but the owner is still attached so that the description
    // names the processes that matter to this log.
    ProcessOwner npm;
    npm.processNames.assign(npmProcessNames().begin(), npmProcessNames().end());
    npm.action = dev::ownerActionInUse(dev::ownerNodeNpm());
    description.owners = {npm};
    description.preconditions = {{std::move(newerLogs)}};
    return description;
}

}  // namespace

void DevelopmentCacheProvider::scanOldNpmLogs(const ScanContext& context, const Emit& emit) const {
    std::vector<MeasuredEntry> logs = SourceListing::listOrEmpty(context.user.homeDirectory + "/.npm/_logs");
    bool npmRunning = false;
    for (const auto& process : context.processes->processesNamed(npmProcessNames())) {
        // A process with a matching name counts only when its executable path is known.
        npmRunning = npmRunning || process.executablePath.has_value();
    }
    // This comes before the sort and the count, so a folder or link can't take one of the kept
    // places.
    std::erase_if(logs, [](const MeasuredEntry& entry) { return entry.identity.fileType != FileType::regular; });
    sortNewestFirst(logs);
    // A running npm may still be writing or reading any of them.
    if (logs.size() <= keptLogs || npmRunning) return;
    // Records path and identity of the kept logs once; every old log's description then receives
    // its own copy.
    ExecutionPrecondition::EntriesUnchanged newest;
    for (std::size_t index = 0; index < keptLogs; ++index)
        newest.entries.push_back({logs[index].path, logs[index].identity});
    for (std::size_t index = keptLogs; index < logs.size(); ++index) {
        if (auto candidate =
                CandidateFactory::makePathCandidate(oldLogDescription(logs[index].path, newest), context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
}

}  // namespace qm
