#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ContentInspection.h"
#include "core/model/SizeMeasurement.h"
#include "core/model/TrashEntry.h"

namespace qm {

// The privileged helper as a scan reaches it: the read-only inspection of a path this process may
// not read itself, and the listing of the root user's Trash. The helper client fills it
// (PrivilegedInspector). Implementations may be called from several threads at once.
class PrivilegedInspecting {
public:
    struct Inspected {
        SizeMeasurement size;
        ContentInspection inspection;
        bool operator==(const Inspected&) const = default;
    };
    // The helper refused the inspection or could not carry it out, for the reason it gave.
    struct Refused {
        LocalizedMessage reason;
        bool operator==(const Refused&) const = default;
    };
    // The helper answered something that is no answer to an inspection.
    struct Unanswered {
        bool operator==(const Unanswered&) const = default;
    };
    using Answer = std::variant<Inspected, Refused, Unanswered>;

    virtual ~PrivilegedInspecting() = default;
    // Blocks until the helper answers; throws when it cannot be reached or does not answer.
    virtual Answer inspect(const std::string& path) = 0;
    // The items directly inside the root user's Trash, as the helper lists them; none when the
    // helper refused, failed or answered something else. Throws as inspect().
    virtual std::optional<std::vector<TrashEntry>> listRootTrash() = 0;
};

}  // namespace qm
