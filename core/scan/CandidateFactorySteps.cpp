/*
 * Turns the answers of rules, process matching and the removal gate into roles, owners and
 * restrictions for one item. Owners flow from mergeRuleOwners, which completes the list, to
 * ownerRestrictions, which matches it against the running processes. Places flow from scanPlaces
 * through scanRefusal, which asks the gate, to placeRestriction, which keeps just the refusals
 * that concern where the item is. The steps share no state; whatever must last between them is
 * passed in by the caller.
 */
#include "core/scan/CandidateFactorySteps.h"

#include <algorithm>
#include <span>

#include "core/catalog/L.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/ProviderIDs.h"
#include "core/protection/RemovalGate.h"
#include "core/scan/CandidateFactory.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm::CandidateFactory::Steps {

ContentRole walkRole(bool isPluginTarget, const std::optional<CleanupUnit>& unit, ContentRole proposed) {
    // The order matters: a recognised plug-in target wins over a cleanup unit, and the proposed
    // role counts only when neither applies.
    if (isPluginTarget) return ContentRole::pluginBundle;
    if (unit) return contentRole(unit->kind);
    return proposed == ContentRole::pluginBundle ? ContentRole::generic : proposed;
}

Restriction itemsToReview(const ContentInspection& inspection) {
    // The limit keeps first() within the list, since asking a span for more elements than it has
    // is undefined. Five examples a to e give "a, b, c", while the restriction still carries the
    // full review count; no examples give an empty detail.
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
        // A fresh set for each owner means that two owners sharing a display name each get their
        // restriction, while repeated processes of one owner are reported once.
        std::set<std::string> reported;
        auto found = runningOwnerRestrictions(running(owner, processes), owner, reported);
        restrictions.insert(restrictions.end(), found.begin(), found.end());
    }
    return restrictions;
}

void mergeRuleOwners(SharedVector<ProcessOwner>& owners, const std::optional<CleanupUnit>& unit,
                     const ScanContext& context) {
    if (!unit) return;
    for (auto& owner : context.cleanupRules->owners(*unit, context.user.uid)) {
        // The search runs again after each addition, so an owner that the rules return twice is
        // also added once. Owners are compared as whole values, so two that differ in any compared
        // field both stay.
        if (std::ranges::find(owners, owner) == owners.end()) owners.push_back(std::move(owner));
    }
}

std::optional<Restriction> placeRestriction(const RemovalRefusal& refusal) {
    using Kind = RemovalRefusal::Kind;
    const auto excluded = [](LocalizedMessage reason) { return Restriction{Restriction::Excluded{std::move(reason)}}; };
    switch (refusal.kind) {
        case Kind::pluginBundleElsewhere:
            return excluded(L::core::provider::restrictionPluginOnlyByPluginCleaner());
        case Kind::notPluginBundleHere:
            return excluded(L::core::provider::restrictionNotRecognisedPluginBundle());
        case Kind::ruleUnitElsewhere:
            return excluded(L::core::provider::restrictionOtherSourceHiddenFolder());
        // Zone refusals bring their own text; without a reason there is nothing to show and no
        // restriction results.
        case Kind::pluginZone:
        case Kind::ruleZone:
            if (refusal.reason) return excluded(*refusal.reason);
            return std::nullopt;
        case Kind::invalidPath:
        case Kind::systemLocation:
        case Kind::pluginBundleNotToTrash:
        case Kind::protectedNow:
        case Kind::protectedInside:
        case Kind::ruleUnitNotToTrash:
            return std::nullopt;
    }
    return std::nullopt;
}

CheckedRemovalPlaces scanPlaces(const ScanContext& context, bool onDisk) {
    // The plug-in rules, cleanup rules and plug-in locations are dereferenced unchecked, so the
    // context must have all three set before a scan gets here.
    return {*context.pluginRules, *context.cleanupRules, *context.pluginLocations, context.user.homeDirectory, onDisk};
}

std::optional<RemovalRefusal> scanRefusal(const CheckedRemovalPlaces& places, const std::string& path,
                                          const ProviderID& source, const ScanContext& context) {
    // The last value tells the gate whether the plug-in cleaner itself is asking, so the source's
    // ID must be passed on unchanged.
    return RemovalGate(context.protection, places)
        .firstRefusal({path, source, true, source == ProviderIDs::pluginCleaner});
}

Evidence factEvidence(LocalizedMessage fact, std::string_view rule) {
    // High confidence means that a fact added here never turns allEvidenceHigh false.
    return Evidence{
        std::move(fact), std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high, RuleID(std::string(rule))};
}

}  // namespace qm::CandidateFactory::Steps
