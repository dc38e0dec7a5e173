#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/plugins/PluginTarget.h"
#include "core/system/ProcessSnapshot.h"
#include "core/system/RunningProcess.h"

// The running-process rules for a plug-in bundle: from one snapshot of the process table, what
// holds the bundle back because a program runs from inside it, a music host, plug-in scanner,
// installer or plug-in manager runs, a process whose program cannot be seen may run from it, or
// the table could not be read at all. Pure; each caller takes its own snapshot right before.
namespace qm::PluginRules {

// Name patterns of host processes: a trailing "*" matches names beginning with the stem; letter
// case never matters.
extern const std::array<std::string_view, 62> hostProcessNames;

// The messages that hold the bundle back, in the order running from inside, hosts running,
// unseen program; or the single message that the process table could not be read. `program` is
// the bundle's program name when known.
std::vector<LocalizedMessage> processBlockers(const PluginTarget& target, const std::optional<std::string>& program,
                                              const ProcessSnapshot& snapshot);

// The process's name, with "…" added when it is the kernel's possibly cut short name.
std::string processDisplayName(const RunningProcess& process);

// The keys of the four running-host messages.
const std::set<std::string, std::less<>>& hostRunningKeys();

// Whether the message is (or, joined with others, holds) a running-host message; for a message
// read back from JSON, without a key, whether its text says " running (pid ".
bool isHostRunning(const LocalizedMessage& message);

}  // namespace qm::PluginRules
