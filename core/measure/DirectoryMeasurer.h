#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/base/Timestamp.h"
#include "core/concurrency/ScanControl.h"
#include "core/fs/EntryJudging.h"
#include "core/fs/MeasuredEntry.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/measure/SubtreeMeasuring.h"
#include "core/measure/WalkJob.h"

namespace qm {

// The one way the system measures and inspects a folder tree. In a single pass it sizes the tree
// (hard-linked files once), folds every entry into the content digest and, on request, the
// manifest, judges every entry through EntryJudging, and records as gaps what it could not
// or would not look at. It never follows a symbolic link, never leaves the root's volume, never
// downloads a cloud-only file, and works relative to open folder descriptors, checking that each
// folder opened is the one listed, so that a folder moved or replaced meanwhile is noticed, not
// followed. A value holding the two caps on kept examples and denied paths, the trusted root, and
// when a walk starts recording beside itself.
struct DirectoryMeasurer {
    // The most protected examples and the most review examples kept (each list); counts are not capped.
    std::int64_t maxMatchesRecorded = 50;
    // The most denied paths kept; the count is not capped.
    std::int64_t maxDeniedRecorded = 50;
    // The entries a walk records on its own thread before the rest is recorded beside it
    // (DirectoryMeasurerPipeline.h).
    std::size_t recordBesideAfter = 4096;
    // The entries a walk takes, or the names it lists before it examines their entries, before
    // folders are read ahead of it on threads of its own (DirectoryMeasurerReaders.h, as many as
    // MeasureOptions::threads says).
    std::size_t readBesideAfter = 1024;
    // The entries a walk may take on the caller's own thread: a tree that fits is measured there,
    // as its caller already looked at the item itself, without a walk thread to hand it to and wait
    // for; a larger tree is measured again from its start on a supervised walk thread. Walks with
    // low I/O, and all walks while a walk is stuck, go to a walk thread at once. 0: every walk does.
    std::int64_t callerThreadEntries = 256;
    // When set, exactly this many threads read a large walk's folders (Readers::start), whatever
    // MeasureOptions::threads, the processors and the disk say: for a test that must see many
    // threads at once on few cores.
    std::optional<std::size_t> readingThreads;
    // When set, the measured item is reached from this folder (normalised) one component at a
    // time without following a link, so a folder on the way swapped for a link stops the walk
    // instead of redirecting it; otherwise the path is resolved as given. The helper sets "/".
    std::optional<std::string> trustedRoot;
    // When set, the folder the measured item is in, opened already without following a link: the
    // item is taken from it by name, and the way to it is not resolved again. Shared, since a walk
    // given up on may outlive its caller.
    std::shared_ptr<const FileDescriptor> itemFolder;
    // When set, folders below the root that it asks for are measured from the walk's own reading
    // as a walk of each would measure it, and handed to it (a plain walk only: unjudged, no
    // manifest, no depth limit). Shared, as itemFolder is.
    std::shared_ptr<const SubtreeMeasuring> subtrees;

    // What one walk did not look at (DirectoryMeasurerGaps.h).
    struct Gaps;
    // One listed folder, shared by the walk and its recorder (DirectoryMeasurerFolder.h).
    struct Folder;
    // What the walk thread counts for each entry: the size (DirectoryMeasurerTally.h).
    struct Tally;
    // What a walk records of each entry: digest, manifest, verdicts (DirectoryMeasurerRecorder.h).
    struct Recorder;
    // Records entries beside the walk once it is large (DirectoryMeasurerPipeline.h).
    class Pipeline;
    // One folder read for the walk, on whichever thread (DirectoryMeasurerFolderRead.h).
    struct FolderRead;
    // Reads folders ahead of the walk on threads of its own (DirectoryMeasurerReaders.h).
    class Readers;
    // A folder below the root measured from the walk's reading (DirectoryMeasurerSubtree.h).
    struct Subtree;

    // Whether the path's last component has the extension of a package folder (an application, a
    // library, a plug-in...), compared without regard to case. The review table shows such
    // folders with a package icon.
    static bool isPackagePath(std::string_view path);

    // Measures the item at `path` (on a supervised walk thread, WalkSupervisor::run, unless it
    // fits `callerThreadEntries`) and blocks until the walk answers: its result, or the stalled
    // result when it was given up on. `control` (may be null) pauses and cancels the walk; so does
    // a stop requested through `stop`. The other arguments are those of walk(). Throws what walk()
    // throws.
    MeasurementResult measure(const std::string& path, const MeasureOptions& options, const ScanControl* control,
                              std::shared_ptr<const EntryJudging> judging, std::vector<std::string> excluding,
                              bool recordManifest, const std::stop_token& stop = {}) const;

    // The walk itself, synchronous; the body of a supervised walk (it reports into `job` and stops,
    // waits or throws at the job's checkpoints). `path` is absolute; it is taken in its normal
    // form with "/System/Volumes/Data" folded away, and every path in the result is built from
    // that form. Entries inside an `excluding` path (compared in the same form; paths that cannot
    // be normalised are dropped) are neither counted nor entered. Without a judging no entry is
    // judged. `startedAt` becomes the inspection's time.
    //
    // What cannot be read becomes gaps, never an error. Throws FileSystemError: invalidPath when
    // the path cannot be normalised, the mapped errno when the root cannot be examined for a
    // reason other than permission, identityMismatch when the opened root folder is not the item
    // examined; CancellationError from the job's checkpoint.
    MeasurementResult walk(const std::string& path, const MeasureOptions& options, WalkJob& job,
                           const EntryJudging* judging, const std::vector<std::string>& excluding, bool recordManifest,
                           Timestamp startedAt) const;

    // The folder's entries, as listDirectory gives them.
    std::vector<MeasuredEntry> list(const std::string& path) const;

private:
    // The walk, as walk() makes it, of a tree of at most `entries` entries below the root; none
    // as soon as the folders listed show that it holds more, before their entries are examined.
    std::optional<MeasurementResult> walkWithin(std::int64_t entries, const std::string& path,
                                                const MeasureOptions& options, WalkJob& job,
                                                const EntryJudging* judging, const std::vector<std::string>& excluding,
                                                bool recordManifest, Timestamp startedAt) const;
    // The walk on the caller's thread when it fits `callerThreadEntries`; none when the walk must
    // go to a walk thread, or went beyond the entries.
    std::optional<MeasurementResult> measureOnCallerThread(const std::string& path, const MeasureOptions& options,
                                                           const ScanControl* control, const EntryJudging* judging,
                                                           const std::vector<std::string>& excluding,
                                                           bool recordManifest, const std::stop_token& stop) const;
};

}  // namespace qm
