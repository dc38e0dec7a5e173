#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/RunningProcess.h"

namespace qm {

// How complete a list of running processes is.
struct ProcessObservation {
    // Every process is listed with its executable path.
    struct Complete {
        bool operator==(const Complete&) const = default;
    };
    // This many listed processes have no executable path.
    struct Partial {
        std::int64_t unresolved = 0;
        bool operator==(const Partial&) const = default;
    };
    // The list could not be read at all; it is empty.
    struct Unavailable {
        LocalizedMessage message;
        bool operator==(const Unavailable&) const = default;
    };

    std::variant<Complete, Partial, Unavailable> value;

    static ProcessObservation complete() { return {Complete{}}; }
    static ProcessObservation partial(std::int64_t unresolved) { return {Partial{unresolved}}; }
    static ProcessObservation unavailable(LocalizedMessage message) { return {Unavailable{std::move(message)}}; }

    bool operator==(const ProcessObservation&) const = default;
};

// The running processes, in the order the process table gave them, with how complete the list is.
struct ProcessSnapshot {
    std::vector<RunningProcess> processes;
    ProcessObservation observation;

    bool operator==(const ProcessSnapshot&) const = default;
};

}  // namespace qm
