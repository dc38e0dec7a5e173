#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// One piece of a composed alert: a message and the text that follows it.
struct AlertPart {
    LocalizedMessage message;
    std::string separator;

    bool operator==(const AlertPart&) const = default;
};

}  // namespace qm
