/*
 * Hashes the same three fields that equality compares, so equal confirmations hash alike.
 */
#include "core/privileged/RebuildConfirmation.h"

#include "core/base/Hashing.h"

std::size_t std::hash<qm::RebuildConfirmation>::operator()(const qm::RebuildConfirmation& confirmation) const {
    return qm::hashValues(confirmation.volumeMountPoint, confirmation.volumeName, confirmation.confirmedAt);
}
