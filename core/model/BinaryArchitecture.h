#pragma once

#include <set>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// A processor architecture a plug-in's program is built for; `other` is any processor but the two
// named ones. The raw value is the JSON form.
enum class BinaryArchitecture { arm64, x86_64, other };
QM_JSON_ENUM(BinaryArchitecture, arm64, x86_64, other)

// Architectures are ordered by their raw values as texts: arm64, other, x86_64.
struct BinaryArchitectureOrder {
    bool operator()(BinaryArchitecture first, BinaryArchitecture second) const {
        return json::rawValue(first) < json::rawValue(second);
    }
};

using BinaryArchitectureSet = std::set<BinaryArchitecture, BinaryArchitectureOrder>;

// The architecture's name for display: "Apple silicon", "Intel" or "other".
LocalizedMessage label(BinaryArchitecture architecture);

}  // namespace qm
