#pragma once

#include <cstdint>

#include "core/model/ByteCount.h"

namespace qm {

// The counts of one plug-in format, over every bundle of the format whatever the search text.
struct PluginFormatSummary {
    std::int64_t total = 0;
    ByteCount bytes{};  // allocated (else logical) sizes, a file hard-linked between bundles once
    std::int64_t intelOnly = 0;
    std::int64_t unknownArchitecture = 0;  // no plug-in summary, or its architectures unknown
    std::int64_t selectable = 0;
    std::int64_t kept = 0;  // total minus selectable

    bool operator==(const PluginFormatSummary&) const = default;
};

}  // namespace qm
