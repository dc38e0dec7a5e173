/*
 * Turns a location's status into catalog text by visiting its variant; the two measured cases go
 * through static helpers that take the size already formatted, so other callers can supply their
 * own size text.
 */
#include "core/model/LocationStatus.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage LocationStatus::scannedSummary(std::int64_t items, const std::string& sizeText) {
    return L::core::scan::locationStatusScanned(items, sizeText);
}

LocalizedMessage LocationStatus::partialSummary(std::int64_t items, const std::string& sizeText, std::int64_t denied) {
    return L::core::scan::locationStatusPartial(items, sizeText, denied);
}

LocalizedMessage LocationStatus::summary() const {
    // The lambda is instantiated once for each alternative and keeps just the matching branch. A
    // case added to the variant needs a branch here too, or its instantiation would run off the
    // end without returning a message.
    return std::visit(
        []<class C>(const C& status) -> LocalizedMessage {
            if constexpr (std::is_same_v<C, Scanned>) return scannedSummary(status.items, status.bytes.decimalText());
            if constexpr (std::is_same_v<C, Partial>) {
                return partialSummary(status.items, status.bytes.decimalText(), status.denied);
            }
            if constexpr (std::is_same_v<C, NotScanned>) return L::core::scan::locationStatusNotScanned(status.reason);
            if constexpr (std::is_same_v<C, AccessRequired>) {
                return L::core::scan::locationStatusAccessRequired(title(status.permission));
            }
            if constexpr (std::is_same_v<C, NotPresent>) return L::core::scan::locationStatusNotPresent();
        },
        value);
}

}  // namespace qm
