#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/WalkJob.h"

namespace qm {

// Hands the entries a walk takes to its recorder: on the walk thread while the walk is small,
// and on a recording thread of the walk's own once it has taken `offloadAfter` entries, so that
// a large walk's digest, manifest and verdicts run beside its system calls instead of between
// them. Entries are recorded in the order taken either way, so the examples kept are the same.
// Used by the walk thread only; the recorder is the recording thread's from the hand-over until
// finish() or the end of the pipeline.
class DirectoryMeasurer::Pipeline {
public:
    // `recorder` and `job` outlive the pipeline; `lowIO` is the walk's.
    Pipeline(Recorder& recorder, WalkJob& job, bool lowIO, std::size_t offloadAfter);
    // Stops the recording thread, dropping what it has not recorded yet, and waits for it.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Records the entry `index` of the folder, now or on the recording thread. May wait while
    // the recording thread is far behind; rethrows what stopped the recording thread.
    void add(const std::shared_ptr<const Folder>& folder, std::size_t index);
    // Waits until every entry added is recorded; the recorder is the walk thread's again.
    // Rethrows what stopped the recording thread.
    void finish();

    // The protected entries recorded so far, for progress reports.
    std::int64_t protectedSoFar() const;

private:
    // Entries `begin` to `end` (excluded) of one folder, taken one after the other: a folder is
    // held once per run of its entries, not once per entry.
    struct Item {
        std::shared_ptr<const Folder> folder;
        std::size_t begin;
        std::size_t end;
    };
    using Batch = std::vector<Item>;

    // Queues the batch being filled, waiting while too many are queued, and starts a new one
    // from a recorded batch. Recorded batches are released here: the folders they may be the
    // last to hold were allocated by the walk thread, and are far cheaper to free on it.
    void hand();
    void recordBatches();
    // Closes the queue (dropping what waits when `drop`) and waits for the recording thread.
    void stop(bool drop);

    Recorder& recorder_;
    WalkJob& job_;
    const bool lowIO_;
    const std::size_t offloadAfter_;
    std::size_t taken_ = 0;
    Batch filling_;
    std::size_t fillingEntries_ = 0;  // the entries of the items in `filling_`
    std::thread recording_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queued_;
    std::vector<Batch> recorded_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::atomic<std::int64_t> protectedSoFar_{0};
};

}  // namespace qm
