#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/ExecutionReport.h"

// The texts that explain a removal run the cleanup brake stopped. They read only the run's
// report, by English texts, so a report read back from disk gives the same summary.
namespace qm::WebsiteCleanupBrakeCopy {

enum class Scope { whole, source };

// The brake's two reasons in the order they are tried: (English text, scope).
const std::vector<std::pair<std::string, Scope>>& stoppedReasons();

// The summary of a run in which the brake skipped at least one item, directly or through the
// helper's refusal; none when it skipped nothing.
std::optional<LocalizedMessage> stoppedSummary(const ExecutionReport& report);

}  // namespace qm::WebsiteCleanupBrakeCopy
