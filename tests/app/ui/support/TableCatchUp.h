#pragma once

class QWidget;

namespace qm::testing {

// Waits (30 s at most) until every candidate table in `window` shows what its app model holds
// now, every row with each of its cells. A table takes a change of the results in on its own
// throttled rebuild, so a look taken straight after the change may come before it.
bool waitForTablesToCatchUp(QWidget& window);

}  // namespace qm::testing
