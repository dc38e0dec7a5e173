#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "core/base/Hashing.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"
#include "core/model/ReviewedContent.h"

namespace qm {

// A request the app sends to the privileged helper. Plain values; equality compares the case and
// every value (a FileIdentity with all its fields).
struct PrivilegedRequest {
    // Whether the helper is reachable, and its protocol version.
    struct Ping {
        bool operator==(const Ping&) const = default;
    };
    // Permanent removal of a reviewed item that needs administrator rights.
    struct RemovePath {
        std::string path;
        FileIdentity expected;
        ReviewedContent reviewed;
        std::uint32_t requestingUID = 0;
        // The user's Always keep paths, protected by the helper on top of its own rules.
        std::vector<std::string> additionalProtectedPaths;
        bool operator==(const RemovePath&) const = default;
    };
    // The items in the root user's Trash.
    struct ListRootTrash {
        bool operator==(const ListRootTrash&) const = default;
    };
    // Measure and inspect the item at the path without changing anything.
    struct InspectPath {
        std::string path;
        bool operator==(const InspectPath&) const = default;
    };
    struct SpotlightStatus {
        std::string volume;
        bool operator==(const SpotlightStatus&) const = default;
    };
    struct SpotlightIndexSize {
        std::string volume;
        bool operator==(const SpotlightIndexSize&) const = default;
    };
    // Erase and rebuild the volume's Spotlight index; the token is the user's confirmation.
    struct SpotlightRebuild {
        std::string volume;
        std::string confirmationToken;
        bool operator==(const SpotlightRebuild&) const = default;
    };

    std::variant<Ping, RemovePath, ListRootTrash, InspectPath, SpotlightStatus, SpotlightIndexSize, SpotlightRebuild>
        value;

    // Seconds the app waits for the answer: 15 for ping, listRootTrash and spotlightStatus, 120 for
    // inspectPath and spotlightIndexSize; none for removePath and spotlightRebuild, which may wait
    // on an administrator dialog (the client pings with its own deadline first).
    std::optional<double> answerTimeout() const;

    bool operator==(const PrivilegedRequest&) const = default;
};
QM_JSON_CASE(PrivilegedRequest::Ping, "ping")
QM_JSON_CASE(PrivilegedRequest::RemovePath, "removePath", path, expected, reviewed, requestingUID,
             additionalProtectedPaths)
QM_JSON_CASE(PrivilegedRequest::ListRootTrash, "listRootTrash")
QM_JSON_CASE(PrivilegedRequest::InspectPath, "inspectPath", path)
QM_JSON_CASE(PrivilegedRequest::SpotlightStatus, "spotlightStatus", volume)
QM_JSON_CASE(PrivilegedRequest::SpotlightIndexSize, "spotlightIndexSize", volume)
QM_JSON_CASE(PrivilegedRequest::SpotlightRebuild, "spotlightRebuild", volume, confirmationToken)
QM_JSON_WRAPPER(PrivilegedRequest, value)

}  // namespace qm

template <>
struct std::hash<qm::PrivilegedRequest> : qm::WrappedValueHash<qm::PrivilegedRequest> {};
