#pragma once

#include <map>
#include <optional>
#include <string>

namespace qm::testing {

// The bytes of an Info.plist dictionary of text values, with an "AudioComponents" array of that
// many empty dictionaries when given, as XML or in the binary encoding.
std::string infoPlist(const std::map<std::string, std::string>& texts,
                      std::optional<int> audioComponents = std::nullopt, bool binary = false);

}  // namespace qm::testing
