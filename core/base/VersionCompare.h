#pragma once

#include <string_view>

namespace qm::VersionCompare {

// Orders two dotted version texts: -1 when `a` is lower, 0 when equal, 1 when higher. Empty
// pieces are dropped and a missing piece counts as "0"; two pieces that are both whole numbers
// (an optional sign, then digits, within 64 bits) compare as numbers, others as texts (by Unicode
// scalar values after canonical composition). So 1.10 > 1.9, 1.0 == 1, and "10a" < "9a".
int compare(std::string_view a, std::string_view b);

}  // namespace qm::VersionCompare
