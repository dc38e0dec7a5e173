#pragma once

#include <string>

#include "core/model/Json.h"
#include "core/model/ProviderID.h"

namespace qm {

// A source whose scan ended with an error, with the error's English description.
struct ProviderFailure {
    ProviderID providerID{};
    std::string message{};

    bool operator==(const ProviderFailure&) const = default;
};
QM_JSON_RECORD(ProviderFailure, providerID, message)

}  // namespace qm
