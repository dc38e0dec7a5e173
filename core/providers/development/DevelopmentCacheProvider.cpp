#include "core/providers/development/DevelopmentCacheProvider.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/protection/ProcessOwnerMatching.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace dev = L::core::dev;

}  // namespace

ProviderDescriptor DevelopmentCacheProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

void DevelopmentCacheProvider::scan(const ScanContext& context, const Emit& emit) const {
    for (const KnownCache& cache : knownCaches()) {
        if (!context.exists(cache.path)) continue;
        context.control->checkpoint();
        scanKnownCache(cache, context, emit);
    }
    scanOldNpmLogs(context, emit);
}

ContentRole DevelopmentCacheProvider::contentRole(const KnownCache& cache) {
    return cache.rule == RuleID("C5") || cache.path.ends_with("go-build") ? ContentRole::buildOutput
                                                                           : ContentRole::dependencyTree;
}

void DevelopmentCacheProvider::sortNewestFirst(std::vector<MeasuredEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const MeasuredEntry& a, const MeasuredEntry& b) {
        return a.identity.modificationTime > b.identity.modificationTime;
    });
}

void DevelopmentCacheProvider::scanKnownCache(const KnownCache& cache, const ScanContext& context,
                                              const Emit& emit) const {
    std::vector<Evidence> evidence{
        {dev::evidenceVerifiedCache(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, cache.rule}};
    ProcessOwner owner;
    owner.processNames = cache.processNames;
    owner.userID = context.user.uid;
    owner.action = dev::ownerActionInUse(cache.owner);

    std::vector<Restriction> restrictions;
    const auto inside = context.processes->processesExecutableWithin(context.expand(cache.path));
    if (!inside.empty()) {
        const RunningProcess& first = inside.front();
        restrictions.push_back(
            {Restriction::Dependency{dev::restrictionProcessRunningInside(first.name, std::to_string(first.pid))}});
        std::optional<LocalizedMessage> detail;
        if (first.executablePath) detail = LocalizedMessage::verbatim(*first.executablePath);
        evidence.push_back(
            {dev::evidenceProcessRunningFromFolder(), detail, {EvidenceSource::Process{}}, Confidence::high, std::nullopt});
    } else if (const auto matches = running(owner, context.processes->runningProcesses()); !matches.empty()) {
        // Only evidence: the factory turns each running owner into a soft restriction itself.
        evidence.push_back({dev::evidenceOwnerRunning(matches.front().name), std::nullopt, {EvidenceSource::Process{}},
                            Confidence::medium, std::nullopt});
    }

    CandidateFactory::PathSpec spec;
    spec.provider = providerID;
    spec.group = "Shared caches";
    spec.path = cache.path;
    spec.name = cache.name;
    spec.owner = cache.owner;
    spec.itemClass = cache.itemClass;
    spec.priority = cache.priority;
    spec.summary = dev::cacheSummarySuffix(cache.summary);
    spec.consequence = dev::cacheConsequence();
    spec.recreatability = {Recreatability::Redownload{cache.recreate}};
    spec.evidence = std::move(evidence);
    spec.uncertainty = {dev::cacheUncertainty()};
    spec.restrictions = std::move(restrictions);
    spec.requiredPermission = Permission::none;
    spec.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    spec.contentRole = contentRole(cache);
    spec.owners = {std::move(owner)};
    if (auto candidate = CandidateFactory::makePathCandidate(spec, context)) {
        emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
    }
}

}  // namespace qm
