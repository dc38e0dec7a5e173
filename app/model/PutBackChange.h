#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm {

// Which items one change of the put-back fields (the states, the put-back times, the items on
// their way) concerned. `touched` holds their ids when the change concerned those items only;
// none when the fields were set whole, and a view reads them afresh.
struct PutBackChange {
    std::optional<std::vector<std::string>> touched;
};

}  // namespace qm
