#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ItemClass.h"
#include "core/model/RuleID.h"

namespace qm {

// The fixed reference list of every rule by which a source recognises what it proposes: its
// identifier, a short English title shown as it stands, the class it gives its items and its
// section (the identifier without trailing digits). Compiled in; nothing changes it.
class RuleCatalog {
public:
    struct Entry {
        RuleID id;
        std::string title;
        ItemClass itemClass = ItemClass::reviewFirst;
        std::string section;
        bool operator==(const Entry&) const = default;
    };

    RuleCatalog() = delete;

    // The 51 entries in catalog order, built once on first use and shared read-only.
    static const std::vector<Entry>& entries();
    // The entry whose identifier equals `id` exactly (case-sensitive, no trimming), if any.
    static std::optional<Entry> entry(const RuleID& id);
};

}  // namespace qm

template <>
struct std::hash<qm::RuleCatalog::Entry> {
    std::size_t operator()(const qm::RuleCatalog::Entry& entry) const;
};
