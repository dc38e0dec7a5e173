#include <string>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/scan/CandidateFactory.h"

namespace qm {

namespace {

namespace dev = L::core::dev;
constexpr std::size_t keptLogs = 3;

CandidateFactory::PathSpec oldLogSpec(const std::string& path) {
    CandidateFactory::PathSpec spec;
    spec.provider = DevelopmentCacheProvider::providerID;
    spec.group = "Shared caches";
    spec.path = path;
    spec.name = dev::npmLogName(std::string(lastPathComponent(path)));
    spec.owner = dev::ownerNodeNpm();
    spec.itemClass = ItemClass::recreatable;
    spec.priority = Priority::reviewFirst;
    spec.summary = dev::npmLogSummary();
    spec.consequence = dev::npmLogConsequence();
    spec.recreatability = {Recreatability::Automatic{dev::npmLogRecreate()}};
    spec.evidence = {{dev::npmLogEvidence(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, RuleID("C3")}};
    spec.requiredPermission = Permission::none;
    spec.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    spec.contentRole = ContentRole::generic;
    return spec;
}

}  // namespace

void DevelopmentCacheProvider::scanOldNpmLogs(const ScanContext& context, const Emit& emit) const {
    std::vector<MeasuredEntry> logs;
    try {
        logs = listDirectory(context.user.homeDirectory + "/.npm/_logs");
    } catch (const FileSystemError&) {
        return;
    }
    bool npmRunning = false;
    for (const auto& process : context.processes->processesNamed({"npm", "node", "npx"})) {
        npmRunning = npmRunning || process.executablePath.has_value();
    }
    std::erase_if(logs, [](const MeasuredEntry& entry) { return entry.identity.fileType != FileType::regular; });
    sortNewestFirst(logs);
    // A running npm may still be writing or reading any of them.
    if (logs.size() <= keptLogs || npmRunning) return;
    for (std::size_t index = keptLogs; index < logs.size(); ++index) {
        if (auto candidate = CandidateFactory::makePathCandidate(oldLogSpec(logs[index].path), context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
}

}  // namespace qm
