#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ProviderID.h"

namespace qm {

// One scan source as the screens list it. Identified by `id`.
struct ProviderInfo {
    ProviderID id;
    LocalizedMessage title;
    LocalizedMessage summary;

    bool operator==(const ProviderInfo&) const = default;
};

}  // namespace qm
