/*
 * Records a walk's entries directly at first, then through a bounded queue served by one recording
 * thread. The walk thread fills batches of index runs and queues them; the other thread records
 * them in order and passes the emptied work back for release and reuse. One mutex and one
 * condition variable guard the queue, the returned batches, closing and failure.
 */
#include "core/measure/DirectoryMeasurerPipeline.h"

#include <utility>

#include "core/measure/DirectoryMeasurerFolder.h"
#include "core/measure/DirectoryMeasurerRecorder.h"
#include "core/measure/WalkSupervisor.h"

namespace qm {
namespace {

constexpr std::size_t batchSize = 256;  // entries
// Bounds the entries waiting to be recorded (and the folders they keep alive) to 16,384.
constexpr std::size_t maxQueuedBatches = 64;

}  // namespace

DirectoryMeasurer::Pipeline::Pipeline(Recorder& recorder, WalkJob& job, bool lowIO, std::size_t offloadAfter)
    : recorder_(recorder), job_(job), lowIO_(lowIO), offloadAfter_(offloadAfter) {}

DirectoryMeasurer::Pipeline::~Pipeline() { stop(true); }

void DirectoryMeasurer::Pipeline::add(const std::shared_ptr<const Folder>& folder, std::size_t index) {
    if (!recording_.joinable()) {
        // With `offloadAfter_` at 2, entries one and two are recorded here; the third starts the
        // thread and becomes the first one batched.
        if (++taken_ <= offloadAfter_) {
            recorder_.record(*folder, index);
            return;
        }
        filling_.reserve(batchSize);
        recording_ = std::thread([this] { recordBatches(); });
    }
    // Entries 4, 5 and 6 of one folder become a single item 4 to 7; if 7 is skipped, 8 opens a new
    // item.
    if (!filling_.empty() && filling_.back().folder == folder && filling_.back().end == index) {
        filling_.back().end += 1;
    } else {
        filling_.push_back({folder, index, index + 1});
    }
    if (++fillingEntries_ == batchSize) hand();
}

void DirectoryMeasurer::Pipeline::finish() {
    if (!recording_.joinable()) return;
    if (!filling_.empty()) hand();
    stop(false);
    if (failure_) std::rethrow_exception(failure_);
}

std::int64_t DirectoryMeasurer::Pipeline::protectedSoFar() const {
    return recording_.joinable() ? protectedSoFar_.load() : recorder_.protectedCount;
}

void DirectoryMeasurer::Pipeline::hand() {
    std::vector<Batch> recorded;  // released after the lock, on this thread
    std::unique_lock lock(mutex_);
    // A failure ends the wait too: the recording thread is then gone, and a full queue would never
    // drain.
    changed_.wait(lock, [this] { return queued_.size() < maxQueuedBatches || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queued_.push_back(std::move(filling_));
    fillingEntries_ = 0;
    changed_.notify_all();
    recorded.swap(recorded_);
    lock.unlock();
    // Clearing keeps each vector's memory, so the last one can be filled again without allocating.
    for (Batch& batch : recorded) batch.clear();
    if (recorded.empty()) {
        filling_ = {};
        filling_.reserve(batchSize);
    } else {
        filling_ = std::move(recorded.back());
    }
}

void DirectoryMeasurer::Pipeline::recordBatches() {
    WalkSupervisor::prepareWalkThread(lowIO_);
    try {
        while (true) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queued_.empty() || closed_; });
                // Empty here means closed. Testing the queue rather than `closed_` lets batches
                // still waiting at finish() be recorded first.
                if (queued_.empty()) return;
                batch = std::move(queued_.front());
                queued_.pop_front();
                changed_.notify_all();
            }
            for (const Item& item : batch) {
                for (std::size_t index = item.begin; index < item.end; ++index) recorder_.record(*item.folder, index);
            }
            protectedSoFar_ = recorder_.protectedCount;
            {
                std::lock_guard lock(mutex_);
                recorded_.push_back(std::move(batch));
            }
            // The walk may be waiting for this thread; its watchdog must see it move.
            job_.heartbeat();
        }
    } catch (...) {
        // An exception leaving the thread's function would end the process, so it is kept for
        // hand() or finish() to rethrow.
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
    }
}

void DirectoryMeasurer::Pipeline::stop(bool drop) {
    if (!recording_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (drop) queued_.clear();
        changed_.notify_all();
    }
    // Joined without the lock, which the recording thread needs to return its current batch.
    recording_.join();
}

}  // namespace qm
