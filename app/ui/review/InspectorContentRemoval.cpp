/*
 * Explains how a candidate can be removed: the permission it needs, the deletion methods on offer,
 * the cleanup rule that covers its path and what remains uncertain. The method text narrows the
 * candidate's available methods with allowsMethod, which applies the cleanup brake and the sources
 * limited to the Trash. The cleanup rule is found from the path and the home directory, and its
 * kind then selects the heading.
 */
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/review/InspectorContent.h"
#include "core/catalog/L.h"
#include "core/model/ProviderIDs.h"
#include "core/model/ScanScope.h"
#include "core/rules/UnitRecognition.h"

namespace qm {

namespace {

// A linear search by equality; the list holds only a candidate's few methods.
bool holds(const std::vector<DeletionMethod>& methods, const DeletionMethod& method) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

}  // namespace

std::vector<InspectorKeyValue> InspectorContent::removalRows(const AppModel& model, const Candidate& candidate) {
    const Localizer& localizer = model.localizer();
    return {
        {localizer.text(L::inspector::fieldPermissionNeeded()), localizer.text(title(candidate.requiredPermission))},
        {localizer.text(L::inspector::fieldDeletionMethod()), localizer.text(methodText(model, candidate))}};
}

// The checks run from strongest to weakest: no method at all, then a brake with a reason for this
// source, then the methods that remain allowed.
LocalizedMessage InspectorContent::methodText(const AppModel& model, const Candidate& candidate) {
    if (candidate.availableMethods.empty()) return L::inspector::methodNotRemovable();
    // The brake's reason replaces the method list, but only for a candidate that could otherwise
    // be selected.
    if (candidate.isSelectable()) {
        if (const auto brake = model.cleanupBrake()) {
            if (auto reason = brake->reason(candidate.providerID)) return std::move(*reason);
        }
    }
    std::vector<DeletionMethod> offered;
    for (const DeletionMethod& method : candidate.availableMethods) {
        if (allowsMethod(model, method, candidate)) offered.push_back(method);
    }
    // Trash and permanent deletion together have a message of their own, which wins even if
    // further methods are offered. Other combinations are joined from their titles with "or".
    if (holds(offered, {DeletionMethod::MoveToTrash{}}) && holds(offered, {DeletionMethod::PermanentDelete{}})) {
        return L::inspector::methodTrashOrPermanent();
    }
    std::vector<LocalizedMessage> titles;
    for (const DeletionMethod& method : offered) titles.push_back(method.title());
    return LocalizedMessage::list(titles, LocalizedMessage::Conjunction::or_);
}

// The brake is checked first and refuses every method, whether it covers the whole version or just
// this candidate's source.
bool InspectorContent::allowsMethod(const AppModel& model, DeletionMethod method, const Candidate& candidate) {
    if (const auto brake = model.cleanupBrake()) {
        if (brake->wholeVersion || brake->sources.contains(candidate.providerID)) return false;
    }
    // For these sources only moving to the Trash is allowed, whatever else the candidate lists as
    // available.
    if (ScanScope::advancedReviewProviders().contains(candidate.providerID) ||
        candidate.providerID == ProviderIDs::pluginCleaner) {
        return method == DeletionMethod{DeletionMethod::MoveToTrash{}};
    }
    return true;
}

// Gives nullopt both for a candidate whose kind has no path and for a path that no cleanup unit
// matches.
std::optional<CleanupRuleKind> InspectorContent::cleanupRuleKind(const AppModel& model, const Candidate& candidate) {
    const SharedText* path = candidate.kind.pathOrNull();
    if (path == nullptr) return std::nullopt;
    const auto unit = CleanupRules::unit(*path, model.user().homeDirectory);
    if (!unit) return std::nullopt;
    return unit->kind;
}

std::vector<InspectorLine> InspectorContent::cleanupRuleContent(const Localizer& localizer, CleanupRuleKind kind,
                                                                const Candidate& candidate) {
    std::vector<InspectorLine> lines{
        {.text = localizer.text(L::inspector::cleanupRuleHeading(std::string(ruleID(kind)), title(kind))),
         .tone = InspectorTone::body}};
    // Passing takes both a recorded assessment and a candidate that is still selectable; an
    // assessed candidate that has since become unselectable is shown as excluded.
    if (candidate.cleanupRule() && candidate.isSelectable()) {
        const MessageDate time{candidate.cleanupRule()->assessedAt, DateStyle::omitted, TimeStyle::shortened};
        lines.push_back({.text = localizer.text(L::inspector::cleanupRulePassed(time)),
                         .tone = InspectorTone::captionSuccess,
                         .symbol = "checkmark.shield"});
    } else {
        lines.push_back({.text = localizer.text(L::inspector::cleanupRuleExcluded()),
                         .tone = InspectorTone::captionSecondary,
                         .symbol = "nosign"});
    }
    // Added in both cases, so the Trash-only note closes the section whether the rule passed or
    // not.
    lines.push_back(
        {.text = localizer.text(L::inspector::cleanupRuleTrashOnly()), .tone = InspectorTone::captionSecondary});
    return lines;
}

// One bulleted line per message, in the candidate's order; no messages give an empty list.
std::vector<InspectorLine> InspectorContent::uncertaintyRows(const Localizer& localizer, const Candidate& candidate) {
    std::vector<InspectorLine> lines;
    for (const LocalizedMessage& message : candidate.uncertainty()) {
        lines.push_back({.text = "\u2022 " + localizer.text(message), .tone = InspectorTone::body});
    }
    return lines;
}

}  // namespace qm
