#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/DAWFamily.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/FormatSupport.h"

namespace qm {

// One row of the host compatibility table: how a host family treats a format, for every major
// version or for an inclusive range of them, with the condition of a conditional row and the
// maker's documentation the row rests on (read by no operation; it documents the row).
struct CompatibilityFact {
    DAWFamily family = DAWFamily::abletonLive;
    PluginFormat format = PluginFormat::vst2;
    FormatSupport support = FormatSupport::unknown;
    std::optional<std::pair<std::int64_t, std::int64_t>> majorVersions;  // none: every version
    std::optional<LocalizedMessage> note;
    std::string source;
    std::string checked;  // the day the row was last checked, "2026-10-26"

    // Whether the row holds for a host of that major version (none: not known, which matches only
    // rows without a range).
    bool holdsFor(std::optional<std::int64_t> majorVersion) const;

    bool operator==(const CompatibilityFact&) const = default;
};

}  // namespace qm
