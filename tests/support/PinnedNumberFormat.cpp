/*
 * Swaps the process-wide formatter and later restores the one it found, so nested pins must end in
 * reverse order.
 */
#include "support/PinnedNumberFormat.h"

namespace qm::testing {

PinnedNumberFormat::PinnedNumberFormat() : previous_(currentNumberFormatter()) {
    setCurrentNumberFormatter(std::make_shared<const LocaleNumberFormatter>("en_US"));
}

PinnedNumberFormat::~PinnedNumberFormat() { setCurrentNumberFormatter(previous_); }

}  // namespace qm::testing
