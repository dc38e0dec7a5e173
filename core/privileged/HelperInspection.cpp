#include "core/privileged/HelperInspection.h"

#include <exception>
#include <utility>

#include "core/privileged/HelperMeasurement.h"

namespace qm::HelperInspection {

PrivilegedResponse perform(const std::string& path, const ProtectionEngine& protection,
                           std::shared_ptr<const FileDescriptor> itemFolder) {
    try {
        auto measured = HelperMeasurement::measure(path, protection, false, std::move(itemFolder));
        return {PrivilegedResponse::Inspected{std::move(measured.size), std::move(measured.inspection)}};
    } catch (const std::exception& error) {
        return {PrivilegedResponse::Failed{LocalizedMessage::describing(error).english}};
    }
}

}  // namespace qm::HelperInspection
