#include "app/model/WorkerFlow.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace qm::WorkerFlow {

namespace {

// Most of the calls wait on the disk, a tool or a person rather than compute.
constexpr int largestWorkerCount = 32;

// A job that must run even when quitting clears the pool; whichever worker takes it first runs it.
struct KeptJob {
    std::function<void()> job;
    std::atomic<bool> taken{false};
};

struct KeptJobs {
    std::mutex lock;
    std::vector<std::shared_ptr<KeptJob>> waiting;
};

KeptJobs& keptJobs() {
    static KeptJobs* const jobs = new KeptJobs;
    return *jobs;
}

void startKept(const std::shared_ptr<KeptJob>& kept) {
    workers().start([kept] {
        if (kept->taken.exchange(true)) return;
        {
            KeptJobs& jobs = keptJobs();
            const std::lock_guard guard(jobs.lock);
            std::erase(jobs.waiting, kept);
        }
        kept->job();
    });
}

}  // namespace

QThreadPool& workers() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(largestWorkerCount);
        return made;
    }();
    return *pool;
}

void detail::start(std::function<void()> job, AtQuit atQuit) {
    if (atQuit == AtQuit::drop) return workers().start(std::move(job));
    auto kept = std::make_shared<KeptJob>();
    kept->job = std::move(job);
    {
        KeptJobs& jobs = keptJobs();
        const std::lock_guard guard(jobs.lock);
        jobs.waiting.push_back(kept);
    }
    startKept(kept);
}

void dropWaitingReads() {
    workers().clear();
    std::vector<std::shared_ptr<KeptJob>> waiting;
    {
        KeptJobs& jobs = keptJobs();
        const std::lock_guard guard(jobs.lock);
        waiting = jobs.waiting;
    }
    // A job a worker took meanwhile is not run twice: its flag is set already.
    for (const auto& kept : waiting) {
        if (!kept->taken.load()) startKept(kept);
    }
}

}  // namespace qm::WorkerFlow
