/*
 * Picks the catalog message that matches the alternative the status holds.
 */
#include "core/system/FullDiskAccessStatus.h"

#include <string>

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage FullDiskAccessStatus::displayText() const {
    namespace access = L::access;
    // Partial alone carries data: its counts go into the message as text, the readable one first.
    if (const auto* partial = std::get_if<Partial>(&value)) {
        return access::fullDiskAccessStatePartial(std::to_string(partial->readable), std::to_string(partial->denied));
    }
    if (std::holds_alternative<Granted>(value)) return access::fullDiskAccessStateGranted();
    if (std::holds_alternative<NotGranted>(value)) return access::stateNotGranted();
    return access::fullDiskAccessStateUnknown();
}

}  // namespace qm
