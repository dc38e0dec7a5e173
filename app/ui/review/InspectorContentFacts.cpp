/*
 * Turns a candidate's model data into localized text for the inspector: its facts, its evidence
 * and what stands against its removal. Each builder takes the localizer from the model, walks the
 * candidate in a fixed order and returns a new value, so the order of the pushes is the order of
 * the rows. Sizes pass through sizeText, which marks a partial one. The restriction lines also
 * depend on the model's cleanup brake and stale set, not on the candidate alone.
 */
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/review/InspectorContent.h"
#include "core/catalog/L.h"
#include "core/catalog/NumberFormatting.h"
#include "core/model/FreedSpaceEstimate.h"

namespace qm {

namespace {

// Stands in for an absent owner, priority or size, so that the row stays in place.
constexpr std::string_view missingValue = "\u2014";

std::string sizeOrMissing(const std::optional<ByteCount>& bytes, SizeBasis basis) {
    return bytes ? InspectorContent::sizeText(*bytes, basis) : std::string(missingValue);
}

}  // namespace

InspectorBlock::Rows InspectorContent::factRows(const AppModel& model, const Candidate& candidate) {
    const Localizer& localizer = model.localizer();
    InspectorBlock::Rows facts;
    facts.rows.push_back({localizer.text(L::roomfind::columnOwner()),
                          candidate.owner() ? localizer.text(*candidate.owner()) : std::string(missingValue)});
    // The class goes into fields of its own instead of a text row, because it is drawn as a badge.
    // The rows vector therefore runs from the owner straight to the priority.
    facts.classKey = localizer.text(L::roomfind::columnClass());
    facts.shownClass = ShownClass::of(candidate);
    facts.rows.push_back({localizer.text(L::inspector::fieldPriority()),
                          candidate.priority ? localizer.text(title(*candidate.priority)) : std::string(missingValue)});
    facts.rows.push_back({localizer.text(L::inspector::fieldLogicalSize()),
                          sizeOrMissing(candidate.size.logical, candidate.size.basis)});
    facts.rows.push_back({localizer.text(L::inspector::fieldAllocatedSize()),
                          sizeOrMissing(candidate.size.allocated, candidate.size.basis)});
    // du's size holds the files linked from elsewhere too; removing the item leaves their data.
    FreedSpaceEstimate estimate;
    estimate.add(candidate.size);
    // The row appears only when some bytes would stay behind. The freed size comes first in the
    // message and the staying size second, and with a partial basis both carry the sign.
    if (const ByteCount staying = estimate.staying(); staying.bytes > 0) {
        facts.rows.push_back(
            {localizer.text(L::inspector::fieldFreedByRemoving()),
             localizer.text(L::inspector::freedLinkedOutside(sizeText(estimate.freed(), candidate.size.basis),
                                                             sizeText(staying, candidate.size.basis)))});
    }
    if (candidate.size.fileCount >= 1) {
        facts.rows.push_back(
            {localizer.text(L::inspector::fieldFiles()), currentNumberFormatter()->grouped(candidate.size.fileCount)});
    }
    return facts;
}

std::string InspectorContent::sizeText(ByteCount bytes, SizeBasis basis) {
    return (basis == SizeBasis::partial ? "\u2265 " : "") + bytes.decimalText();
}

std::vector<InspectorEvidence> InspectorContent::evidenceList(const AppModel& model, const Candidate& candidate) {
    const Localizer& localizer = model.localizer();
    std::vector<InspectorEvidence> rows;
    for (const Evidence& evidence : candidate.evidence) {
        // Wrapping the text in std::optional gives both arms of the conditional a common type;
        // evidence without a detail keeps nullopt, not an empty text.
        rows.push_back({.title = localizer.text(evidence.title),
                        .detail = evidence.detail ? std::optional(localizer.text(*evidence.detail)) : std::nullopt,
                        .confidence = evidence.confidence,
                        .confidenceText = localizer.text(confidenceTitle(evidence.confidence))});
    }
    return rows;
}

std::vector<InspectorLine> InspectorContent::restrictionsContent(const AppModel& model, const Candidate& candidate) {
    const Localizer& localizer = model.localizer();
    std::vector<InspectorLine> lines;
    const auto brake = model.cleanupBrake();
    // The brake is asked only about a candidate that could otherwise be selected. Without a brake,
    // or for an unselectable candidate, no reason is shown.
    const auto brakeReason = brake && candidate.isSelectable() ? brake->reason(candidate.providerID) : std::nullopt;
    const bool stale = model.results().stale.contains(candidate.id);
    if (brakeReason) {
        lines.push_back(
            {.text = localizer.text(*brakeReason), .tone = InspectorTone::bodyWarning, .symbol = "pause.circle"});
    }
    // "None" needs all three sources to be silent: a stale candidate without restrictions or brake
    // gets the stale line alone.
    if (candidate.restrictions().empty() && !stale && !brakeReason) {
        lines.push_back(
            {.text = localizer.text(L::inspector::restrictionsNone()), .tone = InspectorTone::bodySecondary});
    }
    if (stale) {
        lines.push_back(
            {.text = localizer.text(L::inspector::restrictionsStale()), .tone = InspectorTone::bodyWarning});
    }
    for (const Restriction& restriction : candidate.restrictions())
        lines.push_back(restrictionRow(localizer, restriction));
    return lines;
}

InspectorLine InspectorContent::restrictionRow(const Localizer& localizer, const Restriction& restriction) {
    // A restriction that does not block is toned as a warning with a triangle; a blocking one
    // keeps the plain body tone and is told apart by its symbol.
    const bool soft = !restriction.isBlocking();
    return {.text = localizer.text(restriction.message()),
            .tone = soft ? InspectorTone::bodyWarning : InspectorTone::body,
            .symbol = soft ? "exclamationmark.triangle" : "nosign"};
}

}  // namespace qm
