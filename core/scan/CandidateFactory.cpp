#include "core/scan/CandidateFactory.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/VolumeLayout.h"
#include "core/model/InspectionGapMessages.h"
#include "core/protection/ProcessOwnerMatching.h"
#include "core/scan/CandidateFactorySteps.h"

namespace qm::CandidateFactory {

namespace {

using namespace Steps;
constexpr std::size_t shownExamples = 3;

Evidence protectionEvidence(LocalizedMessage title, std::optional<LocalizedMessage> detail, Confidence confidence) {
    return Evidence{std::move(title), std::move(detail), {EvidenceSource::ProtectionProfile{}}, confidence,
                    std::nullopt};
}

std::optional<std::string> ruleTarget(const ProtectionRule& rule) {
    if (const auto* prefix = std::get_if<ProtectionMatcher::PathPrefix>(&rule.matcher.value)) return prefix->path;
    if (const auto* exact = std::get_if<ProtectionMatcher::ExactPath>(&rule.matcher.value)) return exact->path;
    return std::nullopt;
}

bool isMoveToTrash(const DeletionMethod& method) {
    return std::holds_alternative<DeletionMethod::MoveToTrash>(method.value);
}

}  // namespace

std::optional<Candidate> makePathCandidate(const PathDescription& description, const ScanContext& context) {
    const std::string path = VolumeLayout::canonicalize(context.expand(description.path));
    if (context.isExcludedFromScan(path)) return std::nullopt;
    const std::optional<FileIdentity> identity = lstatIdentityIfPresent(path);
    if (!identity) return std::nullopt;

    const std::string& home = context.user.homeDirectory;
    const PluginLocations& locations = *context.pluginLocations;
    const std::optional<CleanupUnit> unit = context.cleanupRules->unit(path, home);
    const bool isPluginCleaner = description.provider == pluginCleaner;
    const bool isTarget = isPluginCleaner && context.pluginRules->isTarget(path, locations);

    CandidateFields fields;
    fields.providerID = description.provider;
    fields.group = description.group;
    fields.kind = {CandidateKind::Path{path}};
    fields.name = description.name;
    fields.location = path;
    fields.owner = description.owner;
    fields.itemClass = description.itemClass;
    fields.summary = description.summary;
    fields.consequence = description.consequence;
    fields.recreatability = description.recreatability;
    fields.evidence = description.evidence;
    fields.uncertainty = description.uncertainty;
    fields.restrictions = description.restrictions;
    fields.requiredPermission = description.requiredPermission;
    fields.identity = identity;
    fields.preconditions = description.preconditions;
    fields.owners = description.owners;
    mergeRuleOwners(fields.owners, unit, context);
    const ContentRole role = walkRole(isTarget, unit, description.contentRole);
    const std::set<ProtectionCategory> exemptions =
        (isTarget || unit) ? std::set<ProtectionCategory>{} : description.protectionExemptions;

    auto& restrictions = fields.restrictions;
    const auto append = [&restrictions](Restriction restriction) { restrictions.push_back(std::move(restriction)); };
    if (!fields.owners.empty()) {
        for (auto& restriction : ownerRestrictions(fields.owners, context.processes->runningProcesses())) {
            append(std::move(restriction));
        }
    }
    for (auto& restriction : zoneRestrictions(path, context, isPluginCleaner, isTarget, false)) {
        append(std::move(restriction));
    }

    std::vector<DeletionMethod> methods = description.methods;
    if (unit || isPluginCleaner) std::erase_if(methods, [](const DeletionMethod& method) { return !isMoveToTrash(method); });

    const ProtectionDecision decision = isTarget ? context.pluginRules->targetDecision(path, locations, context.protection)
                                                 : context.protection.evaluate(path);
    const bool isSystemLocation = PathPolicy::isProtected(path);
    const bool isProtected = decision.isProtected || isSystemLocation;
    if (isProtected) {
        for (const auto& reason : decision.reasons) {
            fields.evidence.push_back(protectionEvidence(reason, std::nullopt, Confidence::high));
        }
        if (isSystemLocation) {
            fields.evidence.push_back(
                protectionEvidence(L::core::provider::evidenceSystemLocation(), std::nullopt, Confidence::high));
        }
        fields.itemClass = ItemClass::protected_;
        methods.clear();
    }
    fields.protection = decision;

    std::optional<MeasurementResult> measurement =
        context.measure(path, role, exemptions, description.measureOptions, unit.has_value(), true);
    if (!measurement) {
        // It vanished after it was found: nothing was inspected, so nothing may be offered.
        fields.size = SizeMeasurement::unavailable();
        if (!isProtected) fields.itemClass = ItemClass::notInspected;
        methods.clear();
        append({Restriction::NotDeletableHere{unreachableMessage(path)}});
    } else {
        fields.size = measurement->size;
        ContentInspection inspection = measurement->inspection;
        const bool readable = measurement->size.basis != SizeBasis::unavailable;
        if (unit && readable) {
            const RuleAssessment assessment = context.cleanupRules->assess(
                *unit, measurement->manifest.value_or(MeasurementResult::Manifest{}), inspection,
                context.ruleEnvironment());
            inspection = withoutSettledReviews(inspection, assessment.settledReviewPaths);
            for (const auto& blocker : assessment.blockerMessages) append({Restriction::Excluded{blocker}});
            for (const auto& fact : assessment.factMessages) {
                fields.evidence.push_back(factEvidence(fact, ruleID(unit->kind)));
            }
            fields.cleanupRule = assessment.evidence;
        }
        if (isTarget && readable) {
            const auto review = context.pluginRules->assess(path, locations, identity, context.now(),
                                                            context.processes->snapshot());
            for (const auto& blocker : review.blockers) append({Restriction::Excluded{blocker}});
            for (const auto& fact : review.facts) fields.evidence.push_back(factEvidence(fact, "PC"));
            fields.pluginBundle = review.evidence;
            fields.pluginSummary = review.summary;
        }
        if (!readable) {
            if (!isProtected) fields.itemClass = ItemClass::notInspected;
            append({Restriction::AccessRequired{Permission::fullDiskAccess}});
            fields.requiredPermission = Permission::fullDiskAccess;
            methods.clear();
        } else {
            if (!inspection.gaps.empty() && fields.itemClass != ItemClass::protected_) {
                append({Restriction::InspectionIncomplete{inspectionGapMessages(inspection.gaps)}});
            }
            if (measurement->size.deniedCount > 0) {
                fields.uncertainty.push_back(
                    L::core::provider::uncertaintyDeniedLocations(measurement->size.deniedCount));
            }
        }
        if (measurement->size.datalessCount > 0) {
            fields.uncertainty.push_back(
                L::core::provider::uncertaintyCloudPlaceholders(measurement->size.datalessCount));
        }
        if (inspection.reviewCount > 0 && fields.itemClass != ItemClass::protected_) {
            append(itemsToReview(inspection));
            std::optional<LocalizedMessage> detail;
            if (!inspection.reviewExamples.empty()) detail = inspection.reviewExamples.front().reason;
            fields.evidence.push_back(protectionEvidence(L::core::provider::evidenceContainsFilesToReview(),
                                                         std::move(detail), Confidence::medium));
        }
        fields.inspection = std::move(inspection);
    }

    // Protected locations inside count even where the walk did not meet them.
    std::int64_t protectedCount = fields.inspection ? fields.inspection->protectedCount : 0;
    const std::vector<ProtectedMatch> walked =
        fields.inspection ? fields.inspection->protectedExamples : std::vector<ProtectedMatch>{};
    std::vector<LocalizedMessage> shown;
    for (std::size_t index = 0; index < std::min(shownExamples, walked.size()); ++index) {
        shown.push_back(protectedExampleMessage(walked[index], context));
    }
    for (const auto& rule : context.protection.protectedPathsInside(path)) {
        const auto target = ruleTarget(rule);
        if (!target) continue;
        if (std::ranges::any_of(walked, [&](const ProtectedMatch& match) { return match.path == *target; })) continue;
        ++protectedCount;
        if (shown.size() < shownExamples) {
            shown.push_back(protectedExampleMessage(ProtectedMatch{*target, rule.id, rule.reason}, context));
        }
    }
    if (protectedCount > 0 && fields.itemClass != ItemClass::protected_) {
        append({Restriction::ContainsProtectedItems{protectedCount}});
        fields.evidence.push_back(protectionEvidence(L::core::provider::evidenceContainsProtectedContent(),
                                                     LocalizedMessage::joined(shown, "; "), Confidence::high));
    }

    const bool measuredCompletely = fields.size.basis == SizeBasis::measured;
    const bool isClean = fields.inspection && fields.inspection->isClean();
    if (fields.itemClass == ItemClass::recreatable && measuredCompletely && isClean) {
        fields.evidence.push_back(Evidence{L::core::provider::evidenceFullyInspectedClean(), std::nullopt,
                                           {EvidenceSource::Filesystem{}}, Confidence::high, std::nullopt});
    }
    if (measuredCompletely && fields.size.fileCount == 0 && fields.inspection && fields.inspection->gaps.empty()) {
        return std::nullopt;
    }

    fields.isRecommended = fields.itemClass == ItemClass::recreatable &&
                           description.priority == Priority::reviewFirst && restrictions.empty() &&
                           measuredCompletely && protectedCount == 0 && isClean &&
                           allEvidenceHigh(fields.evidence) && !unit &&
                           !ScanScope::advancedReviewProviders().contains(description.provider) && !isPluginCleaner;
    fields.priority = fields.itemClass == ItemClass::protected_ ? std::nullopt : description.priority;
    fields.availableMethods = std::move(methods);
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm::CandidateFactory
