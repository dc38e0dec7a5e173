#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/system/ProcessInspecting.h"

namespace qm {

// Answers from fixed data: for tests and for callers that already hold a process list.
class StaticProcessInspector final : public ProcessInspecting {
public:
    explicit StaticProcessInspector(std::vector<RunningProcess> processes,
                                    ProcessObservation observation = ProcessObservation::complete(),
                                    std::map<std::int32_t, std::vector<std::string>> openFiles = {},
                                    bool seesOpenFiles = true)
        : processes_(std::move(processes)),
          observation_(std::move(observation)),
          openFiles_(std::move(openFiles)),
          seesOpenFiles_(seesOpenFiles) {}

    std::vector<RunningProcess> runningProcesses() const override { return processes_; }
    ProcessSnapshot snapshot() const override { return {processes_, observation_}; }

    // The first process, in list order, with one of its `openFiles` paths (compared as stored)
    // inside the folder (normalised, or as given when it cannot be). When open files are not
    // seen, the first process makes the answer unobservable ("... cannot be read").
    FileUse fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const override;

private:
    std::vector<RunningProcess> processes_;
    ProcessObservation observation_;
    std::map<std::int32_t, std::vector<std::string>> openFiles_;
    bool seesOpenFiles_;
};

}  // namespace qm
