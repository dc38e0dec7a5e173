#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// A program that may be using a location: how its processes are recognised, whether a running
// instance forbids removal outright, and what the user is asked to do about it. Empty lists and
// absent texts mean no test of that kind.
struct ProcessOwner {
    std::optional<std::string> name;
    std::vector<std::string> processNames;
    std::vector<std::string> pathFragments;
    std::optional<std::string> nameContains;
    std::optional<std::string> executableWithin;
    std::optional<std::uint32_t> userID;
    bool blocksRemoval = false;
    LocalizedMessage action;

    bool operator==(const ProcessOwner&) const = default;
};
QM_JSON_RECORD(ProcessOwner, name, processNames, pathFragments, nameContains, executableWithin, userID, blocksRemoval,
               action)

}  // namespace qm
