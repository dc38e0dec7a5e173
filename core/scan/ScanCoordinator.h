#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include "core/concurrency/ScanControl.h"
#include "core/model/ScanSummary.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"
#include "core/scan/ScanEventStream.h"

namespace qm {

// Runs scans: the providers the scope enables, on worker threads with at most
// `maxConcurrentProviders` scanning at once (in provider order), their events merged into one
// stream per scan that ends with `finished` and its summary. Per source the stream carries
// `started`, the source's own events in order, then `providerFinished` (with the number of
// candidates it sent) or `providerFailed` (with the error's text); nothing at all for a source
// cancelled before it began, and no terminal event for one that ended with CancellationError.
// Pause, resume and cancel act only on the scan's ScanControl; they are never events.
//
// Make coordinators with std::make_shared: a scan holds its coordinator only weakly and, when it
// has gone away, still ends its stream without storing its summary. Every operation is
// thread-safe and holds the coordinator's lock only for its own steps.
class ScanCoordinator : public std::enable_shared_from_this<ScanCoordinator> {
public:
    // A limit below 1 counts as 1.
    ScanCoordinator(std::vector<std::shared_ptr<const CandidateProvider>> providers,
                    std::int64_t maxConcurrentProviders);
    ScanCoordinator(const ScanCoordinator&) = delete;
    ScanCoordinator& operator=(const ScanCoordinator&) = delete;

    // Starts a scan with the context on a thread of its own and returns its stream at once. Never
    // refuses and never stops an earlier scan: stopping it is the caller's job (cancel its control).
    std::shared_ptr<ScanEventStream> start(const ScanContext& context);
    // Blocks until the last scan started has ended (its stream closed); returns at once without one.
    void waitUntilFinished();
    // Forward to the current scan's control; nothing without one.
    void pause();
    void resume();
    void cancel();

    std::int64_t maxConcurrentProviders() const { return maxConcurrentProviders_; }
    // The summary of the scan that ended last; none before the first ends.
    std::optional<ScanSummary> lastSummary() const;
    // From start() until the matching scan (still the current one) has ended.
    bool isRunning() const;
    std::shared_ptr<ScanControl> currentControl() const;

private:
    // Whether one scan's thread has ended its stream.
    struct Completion {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    struct Scan;
    class Preparations;

    // Stores the summary; ends the running state only when `control` is still the current one.
    void finish(const ScanSummary& summary, const std::shared_ptr<ScanControl>& control);
    static void run(std::unique_ptr<Scan> scan);
    static void runProvider(const Scan& scan, const CandidateProvider& provider);

    const std::vector<std::shared_ptr<const CandidateProvider>> providers_;
    const std::int64_t maxConcurrentProviders_;
    mutable std::mutex mutex_;
    std::optional<ScanSummary> lastSummary_;
    bool isRunning_ = false;
    std::shared_ptr<ScanControl> currentControl_;
    std::shared_ptr<Completion> task_;
};

}  // namespace qm
