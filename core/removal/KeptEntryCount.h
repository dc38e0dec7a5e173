#pragma once

#include <cstdint>
#include <string>

#include "core/fs/EntryStatus.h"
#include "core/measure/Manifest.h"

namespace qm {

// How many entries a removal left inside the item (entry `name` of the open folder `parentFd`,
// examined before as `top`) that appeared or changed, counted as the removal counts them: each
// entry that is not a reviewed folder still there counts once, a new or changed folder with what
// it holds. Counted after the removal, so that what was made meanwhile in a folder that stayed
// anyway is not missed. Nothing is followed and no other mount entered. 0 for an item that is
// gone or no longer the folder examined.
std::int64_t countKeptEntries(int parentFd, const std::string& name, const EntryStatus& top, const Manifest& manifest);

}  // namespace qm
