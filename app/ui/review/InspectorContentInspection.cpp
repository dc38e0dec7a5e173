/*
 * Builds the inspector's account of what a content inspection found, and the side-by-side
 * comparison of a duplicate with its surviving copy. The summary runs from what was examined,
 * through what was not looked at, to protected and review matches, and drops each of the last
 * three when there is nothing to tell. The comparison fills both columns from one flag that says
 * whether metadata differs. Paths are shortened against the user's home directory before they are
 * shown. The confidence titles used for evidence rows are chosen here too.
 */
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/review/InspectorContent.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// These limits cap only the example paths; the counts in the lines above them still report the
// full number.
constexpr std::size_t protectedExampleLimit = 5;
constexpr std::size_t reviewExampleLimit = 3;
// Leading characters of the hash that are shown; an ellipsis follows them.
constexpr std::size_t shownHashLength = 10;

// The separator goes in only once something has been written, so "A" and "B" give "A; B", one
// message stands alone and an empty list gives an empty string.
std::string joinedRendered(const Localizer& localizer, const std::vector<LocalizedMessage>& messages) {
    std::string joined;
    for (const LocalizedMessage& message : messages) {
        if (!joined.empty()) joined += "; ";
        joined += localizer.text(message);
    }
    return joined;
}

}  // namespace

InspectorBlock::Section InspectorContent::inspectionSummary(const AppModel& model,
                                                            const ContentInspection& inspection) {
    const Localizer& localizer = model.localizer();
    const std::string& home = model.user().homeDirectory;
    InspectorBlock::Section summary{.heading = localizer.text(L::inspector::sectionInspection())};
    // A reference into the summary, so every push below lands in the section that is returned.
    std::vector<InspectorLine>& lines = summary.lines;
    lines.push_back({.text = localizer.text(examinedText(inspection)), .tone = InspectorTone::captionSecondary});
    // Each gap is rendered first and the joined text becomes the argument of a single message,
    // which keeps the gaps on one line however many there are.
    if (!inspection.isComplete()) {
        std::vector<LocalizedMessage> gaps;
        for (const InspectionGap& gap : inspection.gaps) gaps.push_back(gap.message());
        lines.push_back({.text = localizer.text(L::inspector::inspectionNotLookedAt(joinedRendered(localizer, gaps))),
                         .tone = InspectorTone::captionMuted,
                         .symbol = "eye.slash"});
    }
    // The count decides whether this part appears, not the example list, so the count line stands
    // even when no examples were recorded.
    if (inspection.protectedCount >= 1) {
        lines.push_back({.text = localizer.text(L::inspector::inspectionProtectedInside(inspection.protectedCount)),
                         .tone = InspectorTone::caption});
        // Taking the smaller number keeps the index inside the list. With 8 examples 5 are shown,
        // with 2 both are; each adds two lines, its path and then its reason.
        const std::size_t shown = std::min(inspection.protectedExamples.size(), protectedExampleLimit);
        for (std::size_t index = 0; index < shown; ++index) {
            const ProtectedMatch& example = inspection.protectedExamples[index];
            lines.push_back({.text = abbreviatedPath(example.path, home), .tone = InspectorTone::path});
            lines.push_back({.text = localizer.text(example.reason), .tone = InspectorTone::captionSecondary});
        }
    }
    // The same pattern as above, but the heading carries the warning tone and an example is a path
    // without a reason.
    if (inspection.reviewCount >= 1) {
        lines.push_back({.text = localizer.text(L::inspector::inspectionToReview(inspection.reviewCount)),
                         .tone = InspectorTone::captionWarning});
        // With 7 examples 3 are shown; with 1, just that one.
        const std::size_t shown = std::min(inspection.reviewExamples.size(), reviewExampleLimit);
        for (std::size_t index = 0; index < shown; ++index) {
            lines.push_back(
                {.text = abbreviatedPath(inspection.reviewExamples[index].path, home), .tone = InspectorTone::path});
        }
    }
    return summary;
}

// Complete and incomplete inspections use different messages with the same two arguments, the
// entry count and the time.
LocalizedMessage InspectorContent::examinedText(const ContentInspection& inspection) {
    // The date is omitted, so the reader sees only the time of day.
    const MessageDate time{inspection.inspectedAt, DateStyle::omitted, TimeStyle::shortened};
    return inspection.isComplete() ? L::inspector::inspectionExaminedComplete(inspection.entryCount, time)
                                   : L::inspector::inspectionExamined(inspection.entryCount, time);
}

InspectorBlock::Duplicate InspectorContent::duplicateComparison(const AppModel& model, const Candidate& candidate,
                                                                const DuplicateInfo& info) {
    const Localizer& localizer = model.localizer();
    const std::string& home = model.user().homeDirectory;
    // This one flag sets the verified mark, the status text and both metadata cells, so they
    // cannot contradict each other. One recorded difference is enough to call for manual review.
    const bool differs = !info.metadataDifferences.empty();
    // Rendered once because both metadata cells show it when nothing differs.
    const std::string same = localizer.text(L::inspector::duplicateSame());
    // The archive column describes the candidate and the survivor column comes from the duplicate
    // info. The archive size may be unknown and then shows a dash, while the survivor's is read
    // from its identity. The hash is printed once, shortened, and the survivor's cell only says
    // that it matches. When metadata differs, the archive cell says so and the survivor cell lists
    // the differences.
    return {
        .title = localizer.text(L::inspector::sectionDuplicateComparison()),
        .verified = !differs,
        .status =
            localizer.text(differs ? L::inspector::duplicateManualReview() : L::inspector::duplicateVerifiedSurvivor()),
        .archiveHead = localizer.text(L::inspector::duplicateArchiveCopy()),
        .survivorHead = localizer.text(L::inspector::duplicateSurvivor()),
        .sizeLabel = localizer.text(L::roomfind::columnSize()),
        .archiveSize = candidate.size.logical ? candidate.size.logical->decimalText() : "\u2014",
        .survivorSize = ByteCount{info.survivorIdentity.size}.decimalText(),
        .hashLabel = localizer.text(L::inspector::duplicateSha256()),
        .archiveHash = info.sha256.substr(0, shownHashLength) + "\u2026",
        .survivorHash = localizer.text(L::inspector::duplicateMatch()),
        .metadataLabel = localizer.text(L::inspector::duplicateMetadata()),
        .archiveMetadata = differs ? localizer.text(L::inspector::duplicateDiffers()) : same,
        .survivorMetadata = differs ? joinedRendered(localizer, info.metadataDifferences) : same,
        .locationLabel = localizer.text(L::inspector::duplicateLocation()),
        .archiveLocation = abbreviatedPath(candidate.location, home),
        .survivorLocation = abbreviatedPath(info.survivorPath, home),
        .footnote = localizer.text(L::inspector::duplicateFootnote()),
    };
}

// The low case leaves the switch for the final return, so every path returns a title and a value
// outside the listed cases also reads as low confidence.
LocalizedMessage InspectorContent::confidenceTitle(Confidence confidence) {
    switch (confidence) {
        case Confidence::high:
            return L::inspector::confidenceHigh();
        case Confidence::medium:
            return L::inspector::confidenceMedium();
        case Confidence::low:
            break;
    }
    return L::inspector::confidenceLow();
}

}  // namespace qm
