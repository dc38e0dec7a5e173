#pragma once

#include <optional>
#include <string_view>

#include "core/model/ProviderID.h"

namespace qm {

// One question to the removal gate: may this path be removed, proposed by this source, this way?
struct RemovalAsk {
    std::string_view path;
    // The source that proposed it; none where the asker cannot know (the helper), which then
    // counts as no source that may remove a plug-in bundle or a cleanup-rule unit.
    std::optional<ProviderID> source;
    // The removal is a move to the Trash, the only way bundles and units leave.
    bool toTrash = false;
    // It was found or inspected as a plug-in bundle, which only a recognised bundle may be.
    bool claimsPluginBundle = false;
};

}  // namespace qm
