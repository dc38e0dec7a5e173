#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/DAWFamily.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/CompatibilityFact.h"
#include "core/plugins/FormatSupport.h"

// The fixed host compatibility table: which formats each host family's maker documents the host
// as loading, loading under a condition or not loading, and its two lookups. A family and format
// without a row count as unknown, which keeps the format. Built once, read-only afterwards.
namespace qm::DAWCompatibility {

// Goes into the keep-context fingerprint; raise it whenever a row changes.
inline constexpr std::int64_t tableRevision = 1;

// The rows, in their fixed order.
const std::vector<CompatibilityFact>& facts();

// How the family at that major version (none: not known) treats the format, and the row that
// decided it: of the rows that hold, the first supported, else conditional, else unknown, else
// unsupported one. No row holds: unknown, without a row.
std::pair<FormatSupport, const CompatibilityFact*> support(DAWFamily family, std::optional<std::int64_t> majorVersion,
                                                           PluginFormat format);

// The formats, in format order, that the family at that major version is documented to load.
std::vector<PluginFormat> formatSupports(DAWFamily family, std::optional<std::int64_t> majorVersion);

}  // namespace qm::DAWCompatibility
