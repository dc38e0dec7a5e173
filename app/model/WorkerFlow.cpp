#include "app/model/WorkerFlow.h"

namespace qm::WorkerFlow {

namespace {

// Most of the calls wait on the disk, a tool or a person rather than compute.
constexpr int largestWorkerCount = 32;

}  // namespace

QThreadPool& workers() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(largestWorkerCount);
        return made;
    }();
    return *pool;
}

}  // namespace qm::WorkerFlow
