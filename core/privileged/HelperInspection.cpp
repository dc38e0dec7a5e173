#include "core/privileged/HelperInspection.h"

#include <exception>
#include <utility>

#include "core/base/Utf8Text.h"
#include "core/privileged/HelperMeasurement.h"
#include "core/privileged/HelperReply.h"

namespace qm::HelperInspection {

PrivilegedResponse perform(const std::string& path, const ProtectionEngine& protection,
                           std::shared_ptr<const FileDescriptor> itemFolder) {
    try {
        auto measured = HelperMeasurement::measure(path, protection, false, std::move(itemFolder));
        // The examples are shown, never acted on: one named in other bytes (as some Linux programs
        // write names) is sent with U+FFFD in their place, or the whole answer could not be sent.
        for (auto* examples : {&measured.inspection.protectedExamples, &measured.inspection.reviewExamples}) {
            for (ProtectedMatch& example : *examples) example.path = utf8Repaired(example.path);
        }
        return {PrivilegedResponse::Inspected{std::move(measured.size), std::move(measured.inspection)}};
    } catch (const std::exception& error) {
        return {PrivilegedResponse::Failed{HelperReply::text(LocalizedMessage::describing(error))}};
    }
}

}  // namespace qm::HelperInspection
