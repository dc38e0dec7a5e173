#pragma once

#include <string>

namespace qm::CleanupRules {

// Whether the file at `path` starts like a macOS program: a little-endian Mach-O file whose header
// and load commands lie within the file, or a universal file recording 1 to 19 slices, each lying
// within the file. Sizes and offsets are added in 64 bits, so no field can wrap around to fit.
// Opened without following a link and without blocking, as a regular file; anything that cannot
// be read so is no program.
bool isMacProgram(const std::string& path);

}  // namespace qm::CleanupRules
