#pragma once
#include <functional>
#include <string>
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Permission.h"
#include "core/model/ProviderID.h"

namespace qm {

// What the rest of the system knows of one scan source: its identifier, the name and summary
// the application shows, what it needs to work fully, and the section of the rule catalog its
// rule identifiers belong to.
struct ProviderDescriptor {
    ProviderID id{};
    LocalizedMessage title{};
    LocalizedMessage summary{};
    Permission requiredPermission = Permission::none;
    std::string rulesSection{};  // "A" to "L", "HS", "HI" or "AS"
    bool operator==(const ProviderDescriptor&) const = default;
};

}  // namespace qm

// Feeds the id, the title, the summary, the permission's case name and the rules section, in
// that order.
template <>
struct std::hash<qm::ProviderDescriptor> {
    std::size_t operator()(const qm::ProviderDescriptor& descriptor) const;
};
