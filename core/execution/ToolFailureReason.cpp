/*
 * Picks the message for a failed tool run. Error text wins even over a timeout, so a run that
 * wrote to stderr before timing out is reported by that text.
 */
#include "core/execution/ToolFailureReason.h"

#include <string>

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"

namespace qm {

LocalizedMessage toolFailureReason(std::string_view tool, const ToolResult& result) {
    std::string said = trimmed(result.stderrText());
    if (!said.empty()) return LocalizedMessage::verbatim(std::move(said));
    if (result.timedOut) return L::exec::reasonToolTimedOut(std::string(tool));
    return L::exec::reasonToolFailedSilently(std::string(tool), static_cast<std::int64_t>(result.exitCode));
}

}  // namespace qm
