#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/ProviderID.h"

namespace qm {

// The pause of removals in force: a reason that stops every source, and a reason per braked
// source. A Spotlight index rebuild is braked like a source under ProviderID::spotlight. No brake
// is in force when both are empty. "sources" is written as a flat array: identifier, reason, ...
struct CleanupBrake {
    std::optional<LocalizedMessage> wholeVersion{};
    std::map<ProviderID, LocalizedMessage> sources{};

    // The reason that stops removals of the source: the whole-version reason first, whatever the
    // source, then the source's own entry; none when removals of the source are not paused.
    std::optional<LocalizedMessage> reason(const ProviderID& source) const;

    bool operator==(const CleanupBrake&) const = default;
};
QM_JSON_RECORD(CleanupBrake, wholeVersion, sources)

}  // namespace qm

template <>
struct std::hash<qm::CleanupBrake> {
    std::size_t operator()(const qm::CleanupBrake& brake) const;
};
