#pragma once
#include <string>
#include <variant>
#include "core/model/ContentInspection.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// The read-only inspection of a path by the privileged helper, as re-inspection uses it.
class PrivilegedInspecting {
public:
    struct Inspected {
        SizeMeasurement size;
        ContentInspection inspection;
    };
    // The helper refused or failed the request, with its English reason.
    struct Rejected {
        std::string reason;
    };
    struct Failed {
        std::string reason;
    };
    // Any other answer, which re-inspection cannot use.
    struct Unexpected {};
    using Answer = std::variant<Inspected, Rejected, Failed, Unexpected>;

    virtual ~PrivilegedInspecting() = default;
    // Asks the helper to inspect the path; throws when the call itself fails.
    virtual Answer inspectPath(const std::string& path) = 0;
};

}  // namespace qm
