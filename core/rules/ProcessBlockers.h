#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/measure/MeasurementResult.h"
#include "core/rules/CleanupUnit.h"
#include "core/rules/RuleCheck.h"
#include "core/rules/RuleEnvironment.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/ProcessSnapshot.h"

namespace qm {

// Whether a process the process table reports as `name` is the program `expected`: equal ignoring
// letter case, or, for a name of 15 or more bytes (the table cuts long names), the lower-cased
// program name begins with the lower-cased name once trailing U+FFFD characters (a character cut
// in the middle) are dropped. A name made only of U+FFFD never matches.
bool processNameMatches(std::string_view name, std::string_view expected);

}  // namespace qm

// Refusing a unit while a program runs from inside it, a tool that writes such units holds files
// open inside it, or the system cannot show either.
namespace qm::CleanupRules {

// The blockers, in order: a snapshot that is unavailable gives its one blocker and nothing else;
// otherwise the first process (lowest pid, any user) running from inside the unit, the file use of
// the tools of the unit's shape (the user's processes only; for Maestro caches then the "java"
// processes holding files in ~/.maestro), and the first process without an executable path named
// like an executable file of the unit.
std::vector<LocalizedMessage> processBlockers(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                              const ProcessSnapshot& snapshot, std::uint32_t userID,
                                              std::string_view home, const FileUseQuery& fileUse);

// The removal-time form: the file-use query is the inspector's.
std::vector<LocalizedMessage> processBlockers(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                              const ProcessSnapshot& snapshot, std::uint32_t userID,
                                              std::string_view home, const ProcessInspecting& inspector);

// The assessment form: the check's unit, manifest and environment; each blocker through addBlocker.
void addProcessBlockers(Check& check);

}  // namespace qm::CleanupRules
