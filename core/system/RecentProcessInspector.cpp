/*
 * Keeps one reading of the process table, a snapshot with an index of its executable paths, and
 * answers list queries from it until it reaches the age limit. current() hands out a shared
 * pointer to an immutable reading, so a caller can go on using it after another thread has
 * replaced it.
 */
#include "core/system/RecentProcessInspector.h"

namespace qm {

RecentProcessInspector::RecentProcessInspector(std::shared_ptr<const ProcessInspecting> source,
                                               std::chrono::milliseconds maxAge, Clock clock)
    : source_(std::move(source)), maxAge_(maxAge), clock_(std::move(clock)) {}

std::shared_ptr<const ProcessInspecting> RecentProcessInspector::over(std::shared_ptr<const ProcessInspecting> source) {
    // Null comes back as null. A cache over a cache is avoided because their ages would add up.
    if (!source || std::dynamic_pointer_cast<const RecentProcessInspector>(source)) return source;
    return std::make_shared<const RecentProcessInspector>(std::move(source));
}

std::vector<RunningProcess> RecentProcessInspector::processesExecutableWithin(std::string_view folder) const {
    const auto reading = current();
    std::vector<RunningProcess> found;
    // The index gives positions in the process list it was built from, so both must come from the
    // same reading.
    for (const std::size_t place : reading->executables.within(folder)) {
        found.push_back(reading->snapshot.processes[place]);
    }
    return found;
}

std::shared_ptr<const RecentProcessInspector::Reading> RecentProcessInspector::current() const {
    // Callers asking at once wait for one reading rather than each taking their own.
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    if (!reading_ || now - reading_->takenAt >= maxAge_) {
        auto snapshot = source_->snapshot();
        // Built before the snapshot is moved into the reading, which would leave the list empty.
        // `now` was taken before the read, so the age covers the reading time too.
        ExecutableIndex executables(snapshot.processes);
        reading_ = std::make_shared<const Reading>(Reading{std::move(snapshot), std::move(executables), now});
    }
    return reading_;
}

}  // namespace qm
