#include "core/scan/CandidateFactory.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/VolumeLayout.h"
#include "core/model/InspectionGapMessages.h"
#include "core/model/JsonUtf8.h"
#include "core/model/ProviderIDs.h"
#include "core/scan/CandidateFactorySteps.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm::CandidateFactory {

namespace {

using namespace Steps;
// The limit covers walked examples and rule targets together, and applies to the messages, not to
// the count.
constexpr std::size_t shownExamples = 3;

Evidence protectionEvidence(LocalizedMessage title, std::optional<LocalizedMessage> detail, Confidence confidence) {
    return Evidence{
        std::move(title), std::move(detail), {EvidenceSource::ProtectionProfile{}}, confidence, std::nullopt};
}

// Rules that match in some other way than by a prefix or an exact path name no single place, so
// they give none and applyProtectedInside passes over them.
std::optional<std::string> ruleTarget(const ProtectionRule& rule) {
    if (const auto* prefix = std::get_if<ProtectionMatcher::PathPrefix>(&rule.matcher.value)) return prefix->path;
    if (const auto* exact = std::get_if<ProtectionMatcher::ExactPath>(&rule.matcher.value)) return exact->path;
    return std::nullopt;
}

bool isMoveToTrash(const DeletionMethod& method) {
    return std::holds_alternative<DeletionMethod::MoveToTrash>(method.value);
}

// What one path becomes on its way to a candidate, step by step.
struct PathBuild {
    // The three references are not owned: the description, context and places must outlive the
    // build. The members are filled in this order by the braces in makePathCandidate, so a member
    // added or moved here must be matched there.
    const PathDescription& description;
    const ScanContext& context;
    const CheckedRemovalPlaces& places;
    std::string path;
    std::optional<CleanupUnit> unit;
    bool isPluginCleaner = false;
    // Narrower than isPluginCleaner: the path must also be a recognised plugin bundle. The
    // provider alone limits the methods and rules out a recommendation, while this flag turns on
    // the plugin assessment.
    bool isTarget = false;
    CandidateFields fields;
    // Empty until applyPlacement fills it; later steps can only clear it.
    std::vector<DeletionMethod> methods{};
    bool isProtected = false;

    void restrict(Restriction restriction) { fields.restrictions.push_back(std::move(restriction)); }
};

// The identity is a separate argument because the description may carry none, in which case the
// caller has read it from disk. The description's restrictions are copied first, and
// applyMeasurement counts on finding them at the front.
CandidateFields describedFields(const PathDescription& description, const std::string& path,
                                const FileIdentity& identity) {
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
    return fields;
}

// Running owners, then the first reason the removal gate gives where that reason is a place.
// Bundles and units leave only to the Trash here, so the other methods go.
void applyPlacement(PathBuild& build, const std::optional<RemovalRefusal>& refusal) {
    auto& fields = build.fields;
    // The running processes are asked for only when there are owners to match against them.
    if (!fields.owners.empty()) {
        for (auto& restriction : ownerRestrictions(fields.owners, build.context.processes->runningProcesses())) {
            build.restrict(std::move(restriction));
        }
    }
    if (refusal) {
        // Refusals that are not about the place give no restriction here.
        if (auto restriction = placeRestriction(*refusal)) build.restrict(std::move(*restriction));
    }
    build.methods = build.description.methods;
    // This tests the provider rather than isTarget, so a path from the Plugin Cleaner that is not
    // a recognised bundle is limited to the Trash as well.
    if (build.unit || build.isPluginCleaner) {
        std::erase_if(build.methods, [](const DeletionMethod& method) { return !isMoveToTrash(method); });
    }
}

// A protected item is shown as protected, with the system table's reason first as the gate asks
// it first, and offers no method.
void applyProtection(PathBuild& build) {
    // The equality below has three cases. For the Plugin Cleaner's own bundle both sides are true,
    // and for an ordinary path both are false; either way the places decide. A bundle from another
    // source gives false against true, and the plain protection profile judges it.
    const auto& context = build.context;
    auto& fields = build.fields;
    // A bundle another source found is judged as any path: only the Plugin Cleaner's own are lifted.
    const ProtectionDecision decision = build.isTarget == build.places.isPluginBundle(build.path)
                                            ? build.places.protection(build.path, context.protection)
                                            : context.protection.evaluate(build.path);
    const bool isSystemLocation = PathPolicy::isProtected(build.path);
    // Either answer is enough. The stored decision stays as the profile gave it, so an item can be
    // shown as protected by the system table alone while that decision says otherwise.
    build.isProtected = decision.isProtected || isSystemLocation;
    if (build.isProtected) {
        if (isSystemLocation) {
            fields.evidence.push_back(
                protectionEvidence(L::core::provider::evidenceSystemLocation(), std::nullopt, Confidence::high));
        }
        for (const auto& reason : decision.reasons) {
            fields.evidence.push_back(protectionEvidence(reason, std::nullopt, Confidence::high));
        }
        // Later steps test this class to leave out the review, gap and protected-content
        // restrictions, which would add nothing to an item that offers no method.
        fields.itemClass = ItemClass::protected_;
        build.methods.clear();
    }
    fields.protection = decision;
}

// The rule's assessment of a unit measured readably.
void applyRuleAssessment(PathBuild& build, const MeasurementResult& measurement, ContentInspection& inspection) {
    // Must be called only with a unit present, as it is dereferenced unchecked. A measurement
    // without a manifest is assessed with an empty one.
    const auto& unit = *build.unit;
    const RuleAssessment assessment =
        build.context.cleanupRules->assess(unit, measurement.manifest.value_or(MeasurementResult::Manifest{}),
                                           inspection, build.context.ruleEnvironment());
    // The caller's inspection is replaced, so the reviews the rule has settled no longer count
    // when applyMeasurement tests reviewCount, nor in the inspection the candidate keeps.
    inspection = withoutSettledReviews(inspection, assessment.settledReviewPaths);
    for (const auto& blocker : assessment.blockerMessages) build.restrict({Restriction::Excluded{blocker}});
    for (const auto& fact : assessment.factMessages)
        build.fields.evidence.push_back(factEvidence(fact, ruleID(unit.kind)));
    build.fields.cleanupRule = assessment.evidence;
}

// The Plugin Cleaner's assessment of a recognised bundle measured readably.
void applyPluginAssessment(PathBuild& build) {
    const auto& context = build.context;
    auto& fields = build.fields;
    // The plugin locations are dereferenced unchecked, so the context must have them whenever
    // isTarget is true. The identity passed on is the one the candidate will carry.
    const auto review = context.pluginRules->assess(build.path, *context.pluginLocations, fields.identity,
                                                    context.now(), context.processes->snapshot());
    for (const auto& blocker : review.blockers) build.restrict({Restriction::Excluded{blocker}});
    for (const auto& fact : review.facts) fields.evidence.push_back(factEvidence(fact, "PC"));
    fields.pluginBundle = review.evidence;
    fields.pluginSummary = review.summary;
}

// Whether the item the source listed is still the one in its place once the walk is done: the
// walk took whatever was there, and a candidate must not pair its listed identity with the
// contents of an item that replaced it meanwhile. `foundAfter` is the item as read since that
// walk ended, when it was; otherwise it is read now.
bool isStillListed(const PathBuild& build, const std::optional<FileIdentity>& foundAfter) {
    const auto& description = build.description;
    const auto now = foundAfter ? foundAfter : ScanContext::identityFound(build.path, description.folder.get());
    return now && now->matches(*description.identity);
}

// The walk of the contents and what it found; an item that vanished meanwhile offers nothing.
// False when the walk found nothing where the source's own listing had just found the item, or
// the item there is no longer the one listed: then there is no candidate, as for a path that
// cannot be lstat-ed.
bool applyMeasurement(PathBuild& build) {
    const auto& description = build.description;
    auto& fields = build.fields;
    const ContentRole role = walkRole(build.isTarget, build.unit, description.contentRole);
    const std::set<ProtectionCategory> exemptions =
        (build.isTarget || build.unit) ? std::set<ProtectionCategory>{} : description.protectionExemptions;
    std::optional<MeasureOptions> options = description.measureOptions;
    if (description.restrictionsFromNames) {
        options = options.value_or(build.context.defaultMeasureOptions());
        options->keepRootNames = true;
    }
    std::optional<FileIdentity> foundAfter;
    std::optional<MeasurementResult> measurement = build.context.measureFound(
        build.path, role, exemptions, options, build.unit.has_value(), true, description.folder, &foundAfter);
    if (description.identity && (!measurement || !isStillListed(build, foundAfter))) return false;
    if (description.restrictionsFromNames) {
        const std::vector<std::string>* names =
            measurement && measurement->rootNames ? &*measurement->rootNames : nullptr;
        const std::vector<Restriction> found = description.restrictionsFromNames(names);
        const Restriction* after = fields.restrictions.begin() + description.restrictions.size();
        fields.restrictions.insert(after, found.begin(), found.end());
    }
    if (!measurement) {
        // It vanished after it was found: nothing was inspected, so nothing may be offered.
        fields.size = SizeMeasurement::unavailable();
        if (!build.isProtected) fields.itemClass = ItemClass::notInspected;
        build.methods.clear();
        build.restrict({Restriction::NotDeletableHere{unreachableMessage(build.path)}});
        return true;
    }
    fields.size = measurement->size;
    ContentInspection inspection = measurement->inspection;
    const bool readable = measurement->size.basis != SizeBasis::unavailable;
    if (build.unit && readable) applyRuleAssessment(build, *measurement, inspection);
    if (build.isTarget && readable) applyPluginAssessment(build);
    if (!readable) {
        if (!build.isProtected) fields.itemClass = ItemClass::notInspected;
        build.restrict({Restriction::AccessRequired{Permission::fullDiskAccess}});
        fields.requiredPermission = Permission::fullDiskAccess;
        build.methods.clear();
    } else {
        if (!inspection.gaps.empty() && fields.itemClass != ItemClass::protected_) {
            build.restrict({Restriction::InspectionIncomplete{inspectionGapMessages(inspection.gaps)}});
        }
        if (measurement->size.deniedCount() > 0) {
            fields.uncertainty.push_back(
                L::core::provider::uncertaintyDeniedLocations(measurement->size.deniedCount()));
        }
    }
    if (measurement->size.datalessCount() > 0) {
        fields.uncertainty.push_back(
            L::core::provider::uncertaintyCloudPlaceholders(measurement->size.datalessCount()));
    }
    if (inspection.reviewCount > 0 && fields.itemClass != ItemClass::protected_) {
        build.restrict(itemsToReview(inspection));
        std::optional<LocalizedMessage> detail;
        if (!inspection.reviewExamples.empty()) detail = inspection.reviewExamples.front().reason;
        fields.evidence.push_back(protectionEvidence(L::core::provider::evidenceContainsFilesToReview(),
                                                     std::move(detail), Confidence::medium));
    }
    fields.inspection = std::move(inspection);
    return true;
}

// Protected locations inside count even where the walk did not meet them. Gives their number.
std::int64_t applyProtectedInside(PathBuild& build) {
    auto& fields = build.fields;
    const auto& context = build.context;
    std::int64_t protectedCount = fields.inspection ? fields.inspection->protectedCount : 0;
    const SharedVector<ProtectedMatch> walked =
        fields.inspection ? fields.inspection->protectedExamples : SharedVector<ProtectedMatch>{};
    std::vector<LocalizedMessage> shown;
    for (std::size_t index = 0; index < std::min(shownExamples, walked.size()); ++index) {
        shown.push_back(protectedExampleMessage(walked[index], context));
    }
    for (const auto& rule : context.protection.protectedPathsInside(build.path)) {
        const auto target = ruleTarget(rule);
        if (!target) continue;
        if (std::ranges::any_of(walked, [&](const ProtectedMatch& match) { return match.path == *target; })) continue;
        ++protectedCount;
        if (shown.size() < shownExamples) {
            shown.push_back(protectedExampleMessage(ProtectedMatch{*target, rule.id, rule.reason}, context));
        }
    }
    if (protectedCount > 0 && fields.itemClass != ItemClass::protected_) {
        build.restrict({Restriction::ContainsProtectedItems{protectedCount}});
        fields.evidence.push_back(protectionEvidence(L::core::provider::evidenceContainsProtectedContent(),
                                                     LocalizedMessage::joined(shown, "; "), Confidence::high));
    }
    return protectedCount;
}

}  // namespace

std::optional<Candidate> makePathCandidate(const PathDescription& description, const ScanContext& context) {
    const std::string path = VolumeLayout::canonicalize(context.expand(description.path));
    if (context.isExcludedFromScan(path)) return std::nullopt;
    // Plans, reports and Trash records are UTF-8 JSON; a path in other bytes (a name some Linux
    // program wrote) could be neither planned nor recorded, so it is offered as nothing.
    if (!json::isUtf8(path)) return std::nullopt;
    const std::optional<FileIdentity> identity =
        description.identity ? description.identity : lstatIdentityIfPresent(path);
    if (!identity) return std::nullopt;
    const bool isPluginCleaner = description.provider == ProviderIDs::pluginCleaner;
    const CheckedRemovalPlaces places = scanPlaces(context, false);
    const auto refusal = scanRefusal(places, path, description.provider, context);
    // A path not in its one normal form would be carried on as such and refused at every later
    // step; it is offered as nothing, as a path that does not normalise at all.
    if (refusal && refusal->kind == RemovalRefusal::Kind::invalidPath) return std::nullopt;

    PathBuild build{description,
                    context,
                    places,
                    path,
                    places.unit(path),
                    isPluginCleaner,
                    isPluginCleaner && places.isPluginBundle(path),
                    describedFields(description, path, *identity)};
    auto& fields = build.fields;
    mergeRuleOwners(fields.owners, build.unit, context);
    applyPlacement(build, refusal);
    applyProtection(build);
    if (!applyMeasurement(build)) return std::nullopt;
    const std::int64_t protectedCount = applyProtectedInside(build);

    const bool measuredCompletely = fields.size.basis == SizeBasis::measured;
    const bool isClean = fields.inspection && fields.inspection->isClean();
    if (fields.itemClass == ItemClass::recreatable && measuredCompletely && isClean) {
        fields.evidence.push_back(Evidence{L::core::provider::evidenceFullyInspectedClean(),
                                           std::nullopt,
                                           {EvidenceSource::Filesystem{}},
                                           Confidence::high,
                                           std::nullopt});
    }
    if (measuredCompletely && fields.size.fileCount == 0 && fields.inspection && fields.inspection->gaps.empty()) {
        return std::nullopt;
    }

    fields.isRecommended = fields.itemClass == ItemClass::recreatable &&
                           description.priority == Priority::reviewFirst && fields.restrictions.empty() &&
                           measuredCompletely && protectedCount == 0 && isClean && allEvidenceHigh(fields.evidence) &&
                           !build.unit && !ScanScope::advancedReviewProviders().contains(description.provider) &&
                           !isPluginCleaner;
    fields.priority = fields.itemClass == ItemClass::protected_ ? std::nullopt : description.priority;
    fields.availableMethods = std::move(build.methods);
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace qm::CandidateFactory
