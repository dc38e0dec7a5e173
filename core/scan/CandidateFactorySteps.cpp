#include "core/scan/CandidateFactorySteps.h"

#include <algorithm>
#include <span>

#include "core/catalog/L.h"
#include "core/model/CleanupRuleKind.h"
#include "core/protection/ProcessOwnerMatching.h"
#include "core/scan/CandidateFactory.h"

namespace qm::CandidateFactory::Steps {

ContentRole walkRole(bool isPluginTarget, const std::optional<CleanupUnit>& unit, ContentRole proposed) {
    if (isPluginTarget) return ContentRole::pluginBundle;
    if (unit) return contentRole(unit->kind);
    return proposed == ContentRole::pluginBundle ? ContentRole::generic : proposed;
}

Restriction itemsToReview(const ContentInspection& inspection) {
    const auto count = std::min<std::size_t>(3, inspection.reviewExamples.size());
    std::string detail;
    for (const auto& name : exampleNames(std::span(inspection.reviewExamples).first(count))) {
        detail += (detail.empty() ? "" : ", ") + name;
    }
    return {Restriction::ContainsItemsToReview{inspection.reviewCount, LocalizedMessage::verbatim(detail)}};
}

std::vector<Restriction> ownerRestrictions(const std::vector<ProcessOwner>& owners,
                                          const std::vector<RunningProcess>& processes) {
    std::vector<Restriction> restrictions;
    for (const auto& owner : owners) {
        std::set<std::string> reported;
        auto found = runningOwnerRestrictions(running(owner, processes), owner, reported);
        restrictions.insert(restrictions.end(), found.begin(), found.end());
    }
    return restrictions;
}

void mergeRuleOwners(std::vector<ProcessOwner>& owners, const std::optional<CleanupUnit>& unit,
                     const ScanContext& context) {
    if (!unit) return;
    for (auto& owner : context.cleanupRules->owners(*unit, context.user.uid)) {
        if (std::ranges::find(owners, owner) == owners.end()) owners.push_back(std::move(owner));
    }
}

std::vector<Restriction> zoneRestrictions(const std::string& path, const ScanContext& context, bool isPluginCleaner,
                                          bool isPluginTarget, bool onDisk) {
    std::vector<Restriction> restrictions;
    if (auto refusal = context.cleanupRules->zoneRefusal(path, context.user.homeDirectory)) {
        restrictions.push_back({Restriction::Excluded{std::move(*refusal)}});
    }
    if (!isPluginTarget) {
        if (auto refusal = context.pluginRules->zoneRefusal(path, *context.pluginLocations, onDisk)) {
            restrictions.push_back({Restriction::Excluded{std::move(*refusal)}});
        }
    }
    if (isPluginCleaner && !isPluginTarget) {
        restrictions.push_back({Restriction::Excluded{L::core::provider::restrictionNotRecognisedPluginBundle()}});
    }
    return restrictions;
}

Evidence factEvidence(LocalizedMessage fact, std::string_view rule) {
    return Evidence{std::move(fact), std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high,
                    RuleID(std::string(rule))};
}

}  // namespace qm::CandidateFactory::Steps
