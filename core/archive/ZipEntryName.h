#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qm::ArchiveInspector {

// An entry name of a ZIP central directory as UTF-8 text. With the language-encoding flag
// (general-purpose bit 11) the name is UTF-8, ill-formed sequences replaced by U+FFFD. Without
// it the format says code page 437, as DOS and Windows tools write; but macOS and zip on Unix
// write UTF-8 without the flag, so a name that is well-formed UTF-8 is taken as such, and only
// one that is not is read as code page 437 (whose high bytes seldom form UTF-8 sequences).
std::string zipEntryName(std::span<const std::uint8_t> bytes, std::uint16_t flags);

}  // namespace qm::ArchiveInspector
