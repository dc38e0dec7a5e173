#pragma once

#include <string_view>

// The forms of the identifiers the docker tool is given: a removal names its object by one of
// them, and a scan hands docker back only identifiers that pass. Each test takes the whole text,
// case-sensitive, ASCII only; none of the forms can begin with "-", so no identifier can pass as
// an option.
namespace qm::DockerIdentifier {

// 12 to 64 lower-case hexadecimal digits.
bool isContainerID(std::string_view text);
// The same, optionally after "sha256:".
bool isImageID(std::string_view text);
// 1 to 255 characters: a letter or digit, then letters, digits, "_", "." or "-".
bool isVolumeName(std::string_view text);
// 8 to 128 letters or digits.
bool isBuildCacheID(std::string_view text);

}  // namespace qm::DockerIdentifier
