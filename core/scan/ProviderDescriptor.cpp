/*
 * Hashes the same five fields the defaulted equality compares, the permission as text, so that
 * equal descriptors hash alike.
 */
#include "core/scan/ProviderDescriptor.h"

#include "core/base/Hashing.h"
#include "core/model/Json.h"

std::size_t std::hash<qm::ProviderDescriptor>::operator()(const qm::ProviderDescriptor& descriptor) const {
    return qm::hashValues(descriptor.id, descriptor.title, descriptor.summary,
                          std::string(qm::json::rawValue(descriptor.requiredPermission)), descriptor.rulesSection);
}
