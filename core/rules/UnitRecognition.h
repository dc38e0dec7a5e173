#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/CleanupUnit.h"

// How a path is recognised as a cleanup rule's unit. Pure: nothing is looked up on disk.
namespace qm::CleanupRules {

// The path normalised (absolute, no NUL, no "..", "." and empty components dropped) with
// "/System/Volumes/Data" folded away; none when it cannot be normalised.
std::optional<std::string> foldedPath(std::string_view path);

// The components of `path` below the folded home folder, empty parts dropped; none when the home
// cannot be normalised or the path is not below it. Canonically equivalent spellings compare equal;
// the components come back in canonical (NFC) form.
std::optional<std::vector<std::string>> homeComponents(std::string_view path, std::string_view home);

// The unit the path names below the home folder, or none.
std::optional<CleanupUnit> unit(std::string_view path, std::string_view home);

}  // namespace qm::CleanupRules
