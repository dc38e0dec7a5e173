#include "core/scan/CandidateFactorySteps.h"

#include <algorithm>
#include <span>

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

Evidence factEvidence(LocalizedMessage fact, std::string_view rule) {
    return Evidence{std::move(fact), std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high,
                    RuleID(std::string(rule))};
}

}  // namespace qm::CandidateFactory::Steps
