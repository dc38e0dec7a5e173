#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/protection/ProtectionEngine.h"
#include "core/system/FileUse.h"
#include "core/system/ProcessSnapshot.h"
#include "core/system/RunningProcess.h"

namespace qm {

// Whether any of the processes has files open under the folder; callable from any thread.
using FileUseQuery = std::function<FileUse(std::string_view folder, const std::vector<RunningProcess>& processes)>;

// The inputs of one rule assessment: built by the candidate factory during a scan and by the
// execution engine before removal. Never serialised.
struct RuleEnvironment {
    std::string home;          // the home folder of the user whose files are judged
    std::uint32_t userID = 0;  // only this user's processes are matched for file use
    ProtectionEngine protection;
    ProcessSnapshot processes;
    Timestamp now{};  // the moment of the assessment: the recent-change test and the evidence time
    std::optional<std::vector<std::string>> grantedRoots;  // none: no limit
    // Whether the assessment should stop early; callable from any thread.
    std::function<bool()> isCancelled;
    FileUseQuery fileUse;
};

}  // namespace qm
