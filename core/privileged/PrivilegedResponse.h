#pragma once
#include <string>
#include <variant>
#include "core/model/ContentInspection.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// The privileged helper's answer to one request. Refusals and failures are answers, not errors;
// their reasons are the helper's English texts.
struct PrivilegedResponse {
    struct Pong {
        bool operator==(const Pong&) const = default;
    };
    // The read-only inspection of a path.
    struct Inspected {
        SizeMeasurement size;
        ContentInspection inspection;
        bool operator==(const Inspected&) const = default;
    };
    // The helper refused the request.
    struct Rejected {
        std::string reason;
        bool operator==(const Rejected&) const = default;
    };
    // The helper took the request but could not carry it out.
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Pong, Inspected, Rejected, Failed> value;

    bool operator==(const PrivilegedResponse&) const = default;
};

}  // namespace qm
