/*
 * Computes the inspector's blocks for a candidate or a focused source, along with the texts and
 * conditions of the Always Keep and reveal actions. The block builders append in display order, so
 * the order of the calls is the order on screen. Optional parts are left out entirely instead of
 * being added empty. Texts are rendered at once in the localizer's current language, so callers
 * must ask again after the language changes.
 */
#include "app/ui/review/InspectorContent.h"

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ProviderSymbol.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/model/ScanScope.h"

namespace qm {

namespace {

// A focused row "provider:abc" stands for the source whose id is "abc".
constexpr std::string_view sourceRowPrefix = "provider:";

InspectorBlock::Section section(const Localizer& localizer, const LocalizedMessage& heading,
                                std::vector<InspectorLine> lines) {
    return {.heading = localizer.text(heading), .lines = std::move(lines)};
}

InspectorLine bodyLine(const Localizer& localizer, const LocalizedMessage& message) {
    return {.text = localizer.text(message), .tone = InspectorTone::body};
}

}  // namespace

std::vector<InspectorBlock> InspectorContent::candidateBlocks(const AppModel& model, const Candidate& candidate) {
    const Localizer& localizer = model.localizer();
    std::vector<InspectorBlock> blocks;
    blocks.push_back(
        {InspectorBlock::Header{localizer.text(candidate.name), providerSymbol(candidate.providerID.rawValue)}});
    // A location that does not begin with a slash is not an absolute path, so it gets no location
    // line. canReveal makes the same test; keep the two alike, or the line's button and the footer
    // would disagree.
    if (candidate.location.starts_with("/")) {
        blocks.push_back({InspectorBlock::Location{abbreviatedPath(candidate.location, model.user().homeDirectory),
                                                   candidate.location, localizer.text(L::common::showInFinder())}});
    }
    blocks.push_back({factRows(model, candidate)});
    // The measuring time appears just for sources in the advanced review set. It is a block of its
    // own after the fact rows, and the localizer's locale shapes the date.
    if (ScanScope::advancedReviewProviders().contains(candidate.providerID)) {
        const std::string measured = formatMessageDate(candidate.discoveredAt, DateStyle::abbreviated,
                                                       TimeStyle::shortened, localizer.localeName());
        blocks.push_back({InspectorBlock::Rows{{{localizer.text(L::inspector::fieldMeasured()), measured}}}});
    }
    blocks.push_back({InspectorBlock::Divider{}});
    if (const auto kind = cleanupRuleKind(model, candidate)) {
        blocks.push_back(
            {section(localizer, L::inspector::sectionCleanupRule(), cleanupRuleContent(localizer, *kind, candidate))});
    }
    blocks.push_back({section(localizer, L::inspector::sectionWhyItsHere(), {bodyLine(localizer, candidate.summary)})});
    if (!candidate.evidence.empty()) {
        blocks.push_back({InspectorBlock::Section{.heading = localizer.text(L::inspector::sectionEvidence()),
                                                  .evidence = evidenceList(model, candidate)}});
    }
    // The comparison is built only once a duplicate is known to exist, because its result is
    // dereferenced here; the inspection further down follows the same pattern.
    if (candidate.duplicate()) blocks.push_back({duplicateComparison(model, candidate, *candidate.duplicate())});
    blocks.push_back({InspectorBlock::Divider{}});
    blocks.push_back(
        {section(localizer, L::inspector::sectionIfYouRemoveIt(), {bodyLine(localizer, candidate.consequence)})});
    blocks.push_back({section(localizer, L::inspector::sectionCanItComeBack(),
                              {bodyLine(localizer, candidate.recreatability.message())})});
    blocks.push_back({section(localizer, L::inspector::sectionRestrictions(), restrictionsContent(model, candidate))});
    if (candidate.inspection()) blocks.push_back({inspectionSummary(model, *candidate.inspection())});
    if (!candidate.uncertainty().empty()) {
        blocks.push_back(
            {section(localizer, L::inspector::sectionUncertainty(), uncertaintyRows(localizer, candidate))});
    }
    // These rows close each candidate's column. They carry no class style, so the view adds no
    // badge to them.
    blocks.push_back({InspectorBlock::Rows{removalRows(model, candidate)}});
    return blocks;
}

std::vector<InspectorBlock> InspectorContent::sourceBlocks(const AppModel& model, const ProviderInfo& source) {
    const Localizer& localizer = model.localizer();
    const ScanResults& results = model.results();
    std::vector<InspectorBlock> blocks;
    blocks.push_back({InspectorBlock::Header{localizer.text(source.title), providerSymbol(source.id.rawValue)}});
    blocks.push_back(
        {InspectorBlock::Section{.heading = std::nullopt, .lines = {bodyLine(localizer, source.summary)}}});
    blocks.push_back({InspectorBlock::Divider{}});
    // Coverage and failure share one section, so a source that failed before covering any location
    // still gets its block. Each location adds two lines and a failure one: two locations and a
    // failure make five.
    InspectorBlock::Section coverage{.heading = std::nullopt};
    for (const LocationCoverage& location : results.coverage) {
        // The results hold the coverage of all sources together, so those of other sources are
        // skipped.
        if (location.providerID != source.id) continue;
        const auto label = location.labelMessage();
        // A location's own label is preferred; the shortened path stands in when it has none.
        coverage.lines.push_back(
            {.text = label ? localizer.text(*label) : abbreviatedPath(location.path, model.user().homeDirectory),
             .tone = InspectorTone::caption});
        coverage.lines.push_back(
            {.text = localizer.text(location.status.summary()), .tone = InspectorTone::captionSecondary});
    }
    if (const auto failure = results.failed.find(source.id); failure != results.failed.end()) {
        coverage.lines.push_back({.text = localizer.text(L::inspector::sourceFailed(failure->second)),
                                  .tone = InspectorTone::captionDanger});
    }
    if (!coverage.lines.empty()) blocks.push_back({std::move(coverage)});
    return blocks;
}

// Finds the source behind the focused row. No focus, a row without the prefix and an id the model
// does not list all give none.
std::optional<ProviderInfo> InspectorContent::focusedSource(const AppModel& model) {
    const auto& focus = model.focused();
    if (!focus || !focus->starts_with(sourceRowPrefix)) return std::nullopt;
    // The view borrows from the focused string, which stays in scope through the loop. The result
    // is a copy of the provider, so it does not depend on either afterwards.
    const std::string_view id = std::string_view(*focus).substr(sourceRowPrefix.size());
    for (const ProviderInfo& provider : model.providers()) {
        if (provider.id.rawValue == id) return provider;
    }
    return std::nullopt;
}

bool InspectorContent::canAlwaysKeep(const Candidate& candidate) {
    // The location test matters here too, since keepMessage shows the candidate's location as a
    // path.
    return canReveal(candidate) && !candidate.isProtected();
}

bool InspectorContent::canReveal(const Candidate& candidate) { return candidate.location.starts_with("/"); }

std::string InspectorContent::keepTitle(const Localizer& localizer, const Candidate& candidate) {
    // The name is passed as a message, not as rendered text.
    return localizer.text(L::inspector::alwaysKeepTitle(candidate.name));
}

std::string InspectorContent::keepMessage(const AppModel& model, const Candidate& candidate) {
    return model.localizer().text(
        L::inspector::alwaysKeepMessage(abbreviatedPath(candidate.location, model.user().homeDirectory)));
}

std::optional<std::string> InspectorContent::keepNote(const std::string& typed) {
    // Only an empty string counts as no note: a single space is returned as it was typed.
    if (typed.empty()) return std::nullopt;
    return typed;
}

}  // namespace qm
