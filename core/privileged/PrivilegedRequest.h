#pragma once
#include <string>
#include <variant>

namespace qm {

// A request the app sends to the privileged helper. Only the read-only inspection exists so far.
struct PrivilegedRequest {
    // Measure and inspect the item at the path without changing anything.
    struct InspectPath {
        std::string path;
        bool operator==(const InspectPath&) const = default;
    };

    std::variant<InspectPath> value;

    bool operator==(const PrivilegedRequest&) const = default;
};

}  // namespace qm
