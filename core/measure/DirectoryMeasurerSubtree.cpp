/*
 * Measures one folder nested in a larger walk from what that walk reads, and assembles the
 * finished result. The walk reports names to passName(), entries to take() and each folder's notes
 * to applyNotes(), then asks finish() once, because finishing moves the gathered data out. Going
 * beyond the entry budget sets a flag that is not cleared: later entries and notes are ignored and
 * finish() gives nothing. The two free functions work on a tally, gaps and recorder passed in, so
 * they serve a whole walk as well as a nested folder.
 */
#include "core/measure/DirectoryMeasurerSubtree.h"

#include <algorithm>
#include <utility>

#include "core/measure/DirectoryMeasurerFolder.h"
#include "core/measure/SaturatingTruncation.h"

namespace qm {

// The members are initialised in the order they are declared, which matters here: `relativeStart`
// measures the stored `path`, and `recorder` takes its judging from the stored `request`, since
// both parameters have been moved from by then. The recorder keeps a plain pointer to the judging
// that `request` holds.
DirectoryMeasurer::Subtree::Subtree(const DirectoryMeasurer& measurer, std::string folderPath,
                                    const FileIdentity& rootIdentity, SubtreeMeasuring::Request wanted,
                                    std::size_t stackFrame)
    : path(std::move(folderPath)),
      root(rootIdentity),
      request(std::move(wanted)),
      frame(stackFrame),
      relativeStart(childPath(path, "").size()),
      recorder(measurer.maxMatchesRecorded, false, request.judging.get()),
      maxDeniedRecorded_(measurer.maxDeniedRecorded),
      startedAt_(std::chrono::system_clock::now()),
      began_(std::chrono::steady_clock::now()) {
    // The root is counted and recorded here but not judged, and it does not go through passName(),
    // so it uses up none of `maxEntries`.
    tally.countEntry(root);
    recorder.recordEntry(root, "");
}

void DirectoryMeasurer::Subtree::passName() {
    ++taken_;
    // With `maxEntries` at 3, the third name is still accepted and the fourth abandons the
    // measurement.
    if (request.options.maxEntries && taken_ > *request.options.maxEntries) abandoned_ = true;
}

void DirectoryMeasurer::Subtree::take(const std::string& entryPath, std::string_view name, const FileIdentity& identity,
                                      const DirectoryContext& context) {
    if (abandoned_) return;
    tally.countEntry(identity);
    // substr() throws when its start lies beyond the end, so the start is held to the path's
    // length; a shorter path gives an empty relative path. The digest is fed directly, as this
    // recorder keeps no manifest.
    recorder.digest.add(std::string_view(entryPath).substr(std::min(relativeStart, entryPath.size())), identity);
    recorder.judgeEntry(entryPath, name, identity, context);
    if (identity.isDataless()) gaps.cloud += 1;
}

void DirectoryMeasurer::Subtree::applyNotes(const FolderRead& read, const std::string& folderPath) {
    if (!abandoned_) applyReadNotes(read, folderPath, tally, gaps, deniedPaths, maxDeniedRecorded_);
}

std::optional<MeasurementResult> DirectoryMeasurer::Subtree::finish(std::int64_t device) {
    if (abandoned_) return std::nullopt;
    if (const auto& budget = request.options.timeBudget) {
        // The budget is in seconds: 2 becomes 2000 milliseconds, and a measurement that took
        // exactly that long is kept while 2000.1 is dropped. Time is checked only here, on the
        // steady clock, so a change of the system time cannot end a measurement; `startedAt_` is
        // the wall-clock time the result reports.
        const double budgetMilliseconds = static_cast<double>(saturatingTruncation(*budget * 1000));
        if (budgetMilliseconds <
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_).count())
            return std::nullopt;
    }
    // Truncation is passed as false because a measurement cut short by its entry budget has
    // already returned without a result.
    MeasurementResult result = gatheredMeasurement(tally, device, gaps, std::move(deniedPaths), recorder, false,
                                                   startedAt_, request.judging.get());
    result.rootNames = std::move(rootNames);
    return result;
}

MeasurementResult gatheredMeasurement(DirectoryMeasurer::Tally& tally, std::int64_t device,
                                      const DirectoryMeasurer::Gaps& gaps, std::vector<std::string> deniedPaths,
                                      DirectoryMeasurer::Recorder& recorder, bool truncated, Timestamp startedAt,
                                      const EntryJudging* judging) {
    SizeMeasurement size = std::move(tally.size);
    // A total that was never set becomes a default ByteCount, so the result holds both totals even
    // when nothing added to them.
    size.logical = size.logical.value_or(ByteCount{});
    size.allocated = size.allocated.value_or(ByteCount{});
    if (!tally.linkBytes.empty()) {
        // The outside links are asked for while the tally still has its `linkBytes`, which the
        // next statement moves away.
        auto outside = tally.linkedOutside();
        size.editRareCounts().linkedFiles =
            SizeMeasurement::LinkedFiles{device, std::move(tally.linkBytes), std::move(outside)};
    }

    std::vector<InspectionGap> inspectionGaps = gaps.inspectionGaps();
    // One gap that makes the size partial is enough, however many others do not.
    const bool partial = std::any_of(inspectionGaps.begin(), inspectionGaps.end(),
                                     [](const InspectionGap& gap) { return gap.makesSizePartial(); });
    size.basis = partial ? SizeBasis::partial : SizeBasis::measured;

    MeasurementResult result;
    result.size = std::move(size);
    result.deniedPaths = std::move(deniedPaths);
    // The paths are copied out before the examples are moved into the inspection below. They are
    // capped as the examples are, so `matchedCount` can be larger than the list.
    for (const ProtectedMatch& match : recorder.protectedExamples) result.matchedPaths.push_back(match.path);
    result.matchedCount = recorder.protectedCount;
    result.wasTruncated = truncated;
    ContentInspection& inspection = result.inspection;
    // Any gap withholds the digest, even one that leaves the size basis measured, since the digest
    // would not cover the whole content. The test has to come before the gaps are moved on the
    // next line.
    inspection.digest = inspectionGaps.empty() ? DigestText(recorder.digest) : DigestText();
    inspection.gaps = std::move(inspectionGaps);
    inspection.protectedCount = recorder.protectedCount;
    inspection.protectedExamples = std::move(recorder.protectedExamples);
    inspection.reviewCount = recorder.reviewCount;
    inspection.reviewExamples = std::move(recorder.reviewExamples);
    inspection.entryCount = recorder.digest.count;
    inspection.inspectedAt = startedAt;
    if (judging) {
        inspection.role = judging->rootRole();
        const std::set<ProtectionCategory>& exemptions = judging->exemptions();
        // Copied from a set, the exemptions come out sorted and without duplicates.
        inspection.exemptions = std::vector<ProtectionCategory>(exemptions.begin(), exemptions.end());
    }
    return result;
}

void applyReadNotes(const DirectoryMeasurer::FolderRead& read, const std::string& path, DirectoryMeasurer::Tally& tally,
                    DirectoryMeasurer::Gaps& gaps, std::vector<std::string>& deniedPaths,
                    std::int64_t maxDeniedRecorded) {
    const auto noteDenied = [&](const std::string& denied) {
        // Both counters rise for every denial, while the path is kept only below the cap: with a
        // cap of 1, two denials give a count of 2 and one path.
        tally.size.editRareCounts().deniedCount += 1;
        gaps.denied += 1;
        if (static_cast<std::int64_t>(deniedPaths.size()) < maxDeniedRecorded) deniedPaths.push_back(denied);
    };
    std::string deniedPath;
    for (const DirectoryMeasurer::FolderRead::Note& note : read.notes) {
        switch (note.kind) {
            case DirectoryMeasurer::FolderRead::Note::Kind::otherVolume:
                // Another mount (a volume, a bound folder) is not part of the item: never counted or entered.
                tally.size.editRareCounts().crossDeviceSkipped += 1;
                gaps.otherVolume += 1;
                break;
            case DirectoryMeasurer::FolderRead::Note::Kind::deniedEntry:
                // The note's index refers to the names of this same read. The one path buffer is
                // refilled for each denied entry, and the list keeps a copy of it.
                assignChildPath(deniedPath, path, read.names[note.index]);
                noteDenied(deniedPath);
                break;
            case DirectoryMeasurer::FolderRead::Note::Kind::deniedFolder:
                noteDenied(path);
                break;
            case DirectoryMeasurer::FolderRead::Note::Kind::unreadable:
                // A note of this kind must carry a reason, which is dereferenced without a test.
                gaps.noteUnreadable(*note.reason);
                break;
        }
    }
}

}  // namespace qm
