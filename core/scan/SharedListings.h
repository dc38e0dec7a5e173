#pragma once

#include <vector>

#include "core/fs/MeasuredEntry.h"
#include "core/scan/SharedByPath.h"

namespace qm {

// The listings of the folders one scan's sources start from, by normalised path, so that a
// source starting from a folder another source of the same scan listed already takes that
// listing instead of examining every entry again.
using SharedListings = SharedByPath<std::vector<MeasuredEntry>>;

}  // namespace qm
