#include "core/scan/ScanCoordinator.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <type_traits>

#include "core/concurrency/CancellationError.h"
#include "core/model/JsonUtf8.h"
#include "core/scan/ScanCollector.h"
#include "core/system/FreedMemory.h"
#include "core/system/IOPolicy.h"
#include "core/system/RecentProcessInspector.h"

namespace qm {

// Everything one scan's thread owns.
struct ScanCoordinator::Scan {
    std::weak_ptr<ScanCoordinator> coordinator;
    std::int64_t limit = 1;
    std::vector<std::shared_ptr<const CandidateProvider>> providers;
    ScanContext context;
    std::shared_ptr<ScanEventStream> stream;
    std::shared_ptr<ScanCollector> collector;
    Timestamp startedAt;
    std::shared_ptr<Completion> completion;
};

namespace {

// The context a source scans with: the hidden-folder review's sources get the review's control.
ScanContext contextOf(const ScanContext& context, const ProviderID& id) {
    return ScanScope::advancedReviewProviders().contains(id) ? context.forAdvancedReview() : context;
}

}  // namespace

// The preparations of a scan's sources (CandidateProvider::preparation), each on a thread of its
// own under a child of the source's control; cancelled and joined when this goes.
class ScanCoordinator::Preparations {
public:
    explicit Preparations(const Scan& scan) {
        for (const auto& provider : scan.providers) {
            auto work = provider->preparation();
            if (!work) continue;
            ScanContext context = contextOf(scan.context, provider->descriptor().id);
            context.control = context.control->makeChild();
            controls_.push_back(context.control);
            try {
                threads_.emplace_back([work = std::move(work), context = std::move(context)] {
                    try {
                        work(context);
                    } catch (...) {
                        // The source's own scan meets the same error, or cancellation, and reports it.
                    }
                });
            } catch (const std::system_error&) {
                // A thread refused only costs the head start: the source does the work at its turn.
            }
        }
    }
    Preparations(const Preparations&) = delete;
    Preparations& operator=(const Preparations&) = delete;
    // Members go after the body: the threads are joined once their controls are cancelled.
    ~Preparations() {
        for (const auto& control : controls_) control->cancel();
    }

private:
    std::vector<std::shared_ptr<ScanControl>> controls_;
    std::vector<std::jthread> threads_;
};

ScanCoordinator::ScanCoordinator(std::vector<std::shared_ptr<const CandidateProvider>> providers,
                                 std::int64_t maxConcurrentProviders)
    : providers_(std::move(providers)),
      maxConcurrentProviders_(maxConcurrentProviders < 2 ? 1 : maxConcurrentProviders) {}

std::shared_ptr<ScanEventStream> ScanCoordinator::start(const ScanContext& context) {
    IOPolicy::preventMaterializationForProcess();
    auto stream = std::make_shared<ScanEventStream>(scanEventGatherWindow);
    std::vector<std::shared_ptr<const CandidateProvider>> enabled;
    for (const auto& provider : providers_) {
        if (context.scope.includes(provider->descriptor().id)) enabled.push_back(provider);
    }
    auto completion = std::make_shared<Completion>();
    {
        std::lock_guard lock(mutex_);
        isRunning_ = true;
        currentControl_ = context.control;
        task_ = completion;
    }
    // Every item found asks for the running programs: the scan reads the table once a second.
    ScanContext scanning = context;
    scanning.processes = RecentProcessInspector::over(context.processes);
    // A folder that several sources measure alike is walked once in each scan, one they start
    // from is listed once, and one a source measures is measured by another's walk that reads it.
    scanning.sharedMeasurements = std::make_shared<SharedMeasurements>();
    scanning.sharedListings = std::make_shared<SharedListings>();
    std::map<std::string, ContentRole, std::less<>> measuredFolders;
    for (const auto& provider : enabled) measuredFolders.merge(provider->measuredFolderNames());
    scanning.sharedSubtrees = std::make_shared<SharedSubtrees>(std::move(measuredFolders));
    auto scan =
        std::make_unique<Scan>(Scan{weak_from_this(), maxConcurrentProviders_, std::move(enabled), std::move(scanning),
                                    stream, std::make_shared<ScanCollector>(), context.now(), completion});
    // Detached: the scan runs on whether or not anyone waits for it; its completion is the handle.
    std::thread(&ScanCoordinator::run, std::move(scan)).detach();
    return stream;
}

void ScanCoordinator::run(std::unique_ptr<Scan> owned) {
    const auto completion = owned->completion;
    // What the rules read of the disk once for the whole scan, on the scan's thread.
    ScanContext& context = owned->context;
    if (auto rules = context.cleanupRules->forScan(context.user.homeDirectory)) context.cleanupRules = std::move(rules);
    {
        const Scan& scan = *owned;
        std::atomic<std::size_t> nextProvider{0};
        {
            // What sources begin before their turn is stopped once every source has ended.
            const Preparations preparations(scan);
            // At most `limit` sources scan at once, taken in provider order; joined before going on.
            const auto workerCount = std::min<std::size_t>(static_cast<std::size_t>(scan.limit), scan.providers.size());
            std::vector<std::jthread> workers;
            for (std::size_t index = 0; index < workerCount; ++index) {
                workers.emplace_back([&scan, &nextProvider] {
                    for (std::size_t next = nextProvider++; next < scan.providers.size(); next = nextProvider++) {
                        runProvider(scan, *scan.providers[next]);
                    }
                });
            }
        }
        const ScanSummary summary{scan.startedAt,
                                  scan.context.now(),
                                  scan.context.control->isCancelled(),
                                  scan.collector->coverage(),
                                  scan.collector->candidates(),
                                  scan.collector->failures()};
        if (auto coordinator = scan.coordinator.lock()) coordinator->finish(summary, scan.context.control);
        scan.stream->push(ScanEvent{ScanEvent::Finished{summary}});
        scan.stream->close();
    }
    owned.reset();  // the scan's context and services go before the scan counts as ended
    // What the scan's threads built and dropped stays in their arenas otherwise: the app would
    // hold it beside its findings until the next scan.
    giveBackFreedMemory();
    {
        std::lock_guard lock(completion->mutex);
        completion->done = true;
    }
    completion->ended.notify_all();
}

void ScanCoordinator::runProvider(const Scan& scan, const CandidateProvider& provider) {
    const ProviderID id = provider.descriptor().id;
    const ScanContext context = contextOf(scan.context, id);
    if (context.control->isCancelled()) return;
    ScanEventStream& stream = *scan.stream;
    ScanCollector& collector = *scan.collector;
    stream.push(ScanEvent{ScanEvent::Started{id}});
    // Counts go to the running source, whatever provider a candidate names; each event is
    // tallied before it is sent.
    const CandidateProvider::Emit emit = [&stream, &collector, &id](ScanEvent event) {
        if (const auto* found = std::get_if<ScanEvent::Candidate>(&event.value)) {
            // Plans, reports and keep lists are UTF-8 JSON: an item named in other bytes could be
            // neither planned nor kept, whichever source found it, so it is not offered.
            if (!json::isUtf8(found->candidate.location) || !json::isUtf8(found->candidate.id.rawValue)) return;
            collector.countCandidate(id);
        } else if (const auto* coverage = std::get_if<ScanEvent::Coverage>(&event.value)) {
            collector.appendCoverage(coverage->coverage);
        }
        stream.push(std::move(event));
    };
    std::string failure;
    try {
        provider.scan(context, emit);
        stream.push(ScanEvent{ScanEvent::ProviderFinished{id, collector.count(id)}});
        return;
    } catch (const CancellationError&) {
        return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    stream.push(ScanEvent{ScanEvent::ProviderFailed{id, failure}});
    collector.appendFailure(ProviderFailure{id, failure});
}

void ScanCoordinator::finish(const ScanSummary& summary, const std::shared_ptr<ScanControl>& control) {
    std::lock_guard lock(mutex_);
    lastSummary_ = summary;
    if (currentControl_ == control) {
        isRunning_ = false;
        currentControl_ = nullptr;
    }
}

void ScanCoordinator::waitUntilFinished() {
    std::shared_ptr<Completion> task;
    {
        std::lock_guard lock(mutex_);
        task = task_;
    }
    if (!task) return;
    std::unique_lock lock(task->mutex);
    task->ended.wait(lock, [&task] { return task->done; });
}

void ScanCoordinator::pause() {
    if (auto control = currentControl()) control->pause();
}

void ScanCoordinator::resume() {
    if (auto control = currentControl()) control->resume();
}

void ScanCoordinator::cancel() {
    if (auto control = currentControl()) control->cancel();
}

std::optional<ScanSummary> ScanCoordinator::lastSummary() const {
    std::lock_guard lock(mutex_);
    return lastSummary_;
}

bool ScanCoordinator::isRunning() const {
    std::lock_guard lock(mutex_);
    return isRunning_;
}

std::shared_ptr<ScanControl> ScanCoordinator::currentControl() const {
    std::lock_guard lock(mutex_);
    return currentControl_;
}

}  // namespace qm
