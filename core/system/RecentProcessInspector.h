#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "core/system/ExecutableIndex.h"
#include "core/system/ProcessInspecting.h"

namespace qm {

// Another inspector's process snapshot, read at most once per `maxAge` and answered from: for a
// scan, which asks about the running programs for every item it finds, so that the process table
// is read once a second rather than once per item. The processes running from inside a folder
// come from the snapshot's sorted executable paths. File use is asked of the other inspector, for
// the processes given. Not for the checks right before a removal, which read the table afresh.
// Safe to use from several threads.
class RecentProcessInspector final : public ProcessInspecting {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RecentProcessInspector(std::shared_ptr<const ProcessInspecting> source,
                                    std::chrono::milliseconds maxAge = std::chrono::seconds(1),
                                    Clock clock = std::chrono::steady_clock::now);

    std::vector<RunningProcess> runningProcesses() const override { return current()->snapshot.processes; }
    ProcessSnapshot snapshot() const override { return current()->snapshot; }
    std::vector<RunningProcess> processesExecutableWithin(std::string_view folder) const override;
    // The reading's own index, its places those of snapshot()'s list of the same reading.
    ExecutableIndex executables() const override { return current()->executables; }
    FileUse fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const override {
        return source_->fileUse(folder, processes);
    }

    // The inspector itself when it already is one of these, otherwise one over it.
    static std::shared_ptr<const ProcessInspecting> over(std::shared_ptr<const ProcessInspecting> source);

private:
    struct Reading {
        ProcessSnapshot snapshot;
        ExecutableIndex executables;
        std::chrono::steady_clock::time_point takenAt;
    };
    // The reading in force, taken anew when it is older than the limit.
    std::shared_ptr<const Reading> current() const;

    std::shared_ptr<const ProcessInspecting> source_;
    std::chrono::milliseconds maxAge_;
    Clock clock_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Reading> reading_;
};

}  // namespace qm
