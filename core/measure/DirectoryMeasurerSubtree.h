#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/fs/DirectoryContext.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/DirectoryMeasurerGaps.h"
#include "core/measure/DirectoryMeasurerRecorder.h"
#include "core/measure/DirectoryMeasurerTally.h"
#include "core/measure/SubtreeMeasuring.h"
#include "core/model/FileIdentity.h"

namespace qm {

// The measurement of one folder below a walk's root, made from the walk's own reading for the
// SubtreeMeasuring that asked for it: every entry below the folder counted, recorded and judged,
// and every note of its reading applied, as a walk rooted at the folder and given the request
// would, with gaps and denied paths of its own. Kept only when complete: once it would have met
// its own entry or time budget it is abandoned. Private to the walk thread.
struct DirectoryMeasurer::Subtree {
    // Starts at the folder `path`, listed in its parent with `root`; `frame` is the index its
    // folder takes on the walk's stack. The folder itself is counted and recorded as a root.
    Subtree(const DirectoryMeasurer& measurer, std::string path, const FileIdentity& root,
            SubtreeMeasuring::Request request, std::size_t frame);

    // One name of a folder inside it taken from its listing, examined or not; beyond its entry
    // budget it is abandoned.
    void passName();
    // Counts, records and judges the entry at `path` of a folder inside it, in `context`.
    void take(const std::string& path, std::string_view name, const FileIdentity& identity,
              const DirectoryContext& context);
    // What the reading of the folder at `path` inside it could not look at.
    void applyNotes(const FolderRead& read, const std::string& path);
    // Its measurement, when it is complete; none once abandoned or past its time budget.
    std::optional<MeasurementResult> finish(std::int64_t device);

    const EntryJudging& judging() const { return *request.judging; }

    std::string path;
    FileIdentity root;
    SubtreeMeasuring::Request request;
    std::size_t frame;
    std::size_t relativeStart;  // where the paths of its entries relative to it begin
    Tally tally;
    Recorder recorder;
    Gaps gaps;
    std::vector<std::string> deniedPaths;
    std::optional<std::vector<std::string>> rootNames;

private:
    std::int64_t maxDeniedRecorded_;
    std::int64_t taken_ = 0;
    bool abandoned_ = false;
    Timestamp startedAt_;
    std::chrono::steady_clock::time_point began_;
};

// A walk's result from what it gathered: its size (totals present, linked files under `device`),
// basis and gaps, denied paths, protected and review examples, digest and, when judged, the
// judging's role and exemptions.
MeasurementResult gatheredMeasurement(DirectoryMeasurer::Tally& tally, std::int64_t device,
                                      const DirectoryMeasurer::Gaps& gaps, std::vector<std::string> deniedPaths,
                                      DirectoryMeasurer::Recorder& recorder, bool truncated, Timestamp startedAt,
                                      const EntryJudging* judging);

// Applies the notes of a folder read at `path` to the size, gaps and denied paths of a walk or
// of a folder measured inside it.
void applyReadNotes(const DirectoryMeasurer::FolderRead& read, const std::string& path, DirectoryMeasurer::Tally& tally,
                    DirectoryMeasurer::Gaps& gaps, std::vector<std::string>& deniedPaths,
                    std::int64_t maxDeniedRecorded);

}  // namespace qm
