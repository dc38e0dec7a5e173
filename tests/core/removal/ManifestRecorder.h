#pragma once

#include <filesystem>

#include "core/removal/SafeRemover.h"

namespace qm::testing {

// The manifest a review records of an item: the identity of the item (under the empty key) and
// of every entry below it (under its relative path), taken without following links. Stands in
// for the measurer's walk in tests and benchmarks.
SafeRemover::Manifest recordManifest(const std::filesystem::path& item);

}  // namespace qm::testing
