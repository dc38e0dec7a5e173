/*
 * Walks the table of known cache folders, describes each one that exists and passes the
 * description to CandidateFactory, then emits the candidate that comes back. The old npm logs
 * follow once the table is done. For each cache the running processes are looked at in two ways:
 * first for a program started from inside the folder, then for a process of the tool that owns it.
 * Data comes from the table row and the scan context, and results leave only through the emit
 * callback.
 */
#include "core/providers/development/DevelopmentCacheProvider.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ProviderRegistry.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {

namespace {

namespace dev = L::core::dev;

}  // namespace

ProviderDescriptor DevelopmentCacheProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

void DevelopmentCacheProvider::scan(const ScanContext& context, const Emit& emit) const {
    for (const KnownCache& cache : knownCaches()) {
        // Folders that are absent are passed over before the checkpoint, so cancellation is tested
        // here just ahead of a cache that will really be worked on.
        if (!context.exists(cache.path)) continue;
        context.control->checkpoint();
        scanKnownCache(cache, context, emit);
    }
    scanOldNpmLogs(context, emit);
}

// The rule alone can't single out the Go cache, because its row shares otherPackageCache with
// Cargo, Gradle and others. Its path is tested instead: "~/Library/Caches/go-build" gives
// buildOutput, "~/.gradle/caches" gives dependencyTree.
ContentRole DevelopmentCacheProvider::contentRole(const KnownCache& cache) {
    return cache.rule == ruleIDs::nuitkaCache || cache.path.ends_with("go-build") ? ContentRole::buildOutput
                                                                                  : ContentRole::dependencyTree;
}

void DevelopmentCacheProvider::sortNewestFirst(std::vector<MeasuredEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const MeasuredEntry& a, const MeasuredEntry& b) {
        // The comparison must stay strict: with ">=" two entries of equal time would each sort
        // before the other, which std::stable_sort does not allow.
        return a.identity.modificationTime > b.identity.modificationTime;
    });
}

void DevelopmentCacheProvider::scanKnownCache(const KnownCache& cache, const ScanContext& context,
                                              const Emit& emit) const {
    std::vector<Evidence> evidence{
        {dev::evidenceVerifiedCache(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, cache.rule}};
    // Built before the process checks because running() matches against it; the same object later
    // goes into the description.
    ProcessOwner owner;
    owner.processNames = cache.processNames;
    owner.userID = context.user.uid;
    owner.action = dev::ownerActionInUse(cache.owner);

    std::vector<Restriction> restrictions;
    // The table path starts with "~/", so it is expanded before executables are looked up below
    // it.
    const auto inside = context.processes->processesExecutableWithin(context.expand(cache.path));
    // A program running from inside the folder adds a Dependency restriction as well as evidence.
    // Only the first such process is named, and the weaker owner line in the other branch is then
    // left out.
    if (!inside.empty()) {
        const RunningProcess& first = inside.front();
        restrictions.push_back(
            {Restriction::Dependency{dev::restrictionProcessRunningInside(first.name, std::to_string(first.pid))}});
        std::optional<LocalizedMessage> detail;
        // The detail stays empty when the path of the executable is unknown.
        if (first.executablePath) detail = LocalizedMessage::verbatim(*first.executablePath);
        evidence.push_back({dev::evidenceProcessRunningFromFolder(),
                            detail,
                            {EvidenceSource::Process{}},
                            Confidence::high,
                            std::nullopt});
    } else if (const auto matches = running(owner, context.processes->runningProcesses()); !matches.empty()) {
        // Only evidence: the factory turns each running owner into a soft restriction itself.
        evidence.push_back({dev::evidenceOwnerRunning(matches.front().name),
                            std::nullopt,
                            {EvidenceSource::Process{}},
                            Confidence::medium,
                            std::nullopt});
    }

    CandidateFactory::PathDescription description;
    description.provider = providerID;
    description.group = "Shared caches";
    description.path = cache.path;
    description.name = cache.name;
    description.owner = cache.owner;
    description.itemClass = cache.itemClass;
    description.priority = cache.priority;
    description.summary = dev::cacheSummarySuffix(cache.summary);
    description.consequence = dev::cacheConsequence();
    description.recreatability = {Recreatability::Redownload{cache.recreate}};
    description.evidence = std::move(evidence);
    description.uncertainty = {dev::cacheUncertainty()};
    description.restrictions = std::move(restrictions);
    description.requiredPermission = Permission::none;
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    description.contentRole = contentRole(cache);
    description.owners = {std::move(owner)};
    // The factory may return no candidate, and then nothing is emitted for this cache.
    if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
        emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
    }
}

}  // namespace qm
