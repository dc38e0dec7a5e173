#pragma once

#include <optional>
#include <string_view>

#include "core/model/Json.h"

namespace qm::json {

// The document a JSON text holds, exactly as nlohmann's strict parser reads it (the same values,
// the same number kinds, the last of repeated keys, a leading byte order mark skipped, the text
// ending at a zero byte after the value), read in one pass without its lexer's bookkeeping; none
// wherever that parser fails. Nesting is bounded by memory alone, as there.
std::optional<Value> readDocument(std::string_view text);

}  // namespace qm::json
