#include "core/execution/PlanItem.h"

#include "core/model/Hashing.h"

// Hashes every stored field, linkedFiles included, as equality compares them.
std::size_t std::hash<qm::PlanItem>::operator()(const qm::PlanItem& item) const {
    return qm::hashValues(item.id, item.providerID, item.kind, item.name, item.location, item.method, item.identity,
                          item.estimatedBytes, item.duplicate, item.softRestrictions, item.requiredPermission,
                          item.reviewed, item.preconditions, item.owners, item.cleanupRule, item.linkedFiles,
                          item.pluginBundle, item.pluginKeepContext);
}
