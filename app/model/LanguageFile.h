#pragma once

#include <string>

#include "app/model/LanguageChoice.h"

// The small file in the data folder that keeps the interface language between runs.
namespace qm::LanguageFile {

inline constexpr const char* fileName = "language-settings.json";

// The choice the file holds. Reading is lenient: a missing, unreadable or damaged file, a missing
// or unknown "language" value all read as automatic; other keys are ignored.
LanguageChoice read(const std::string& path);

// The file's exact bytes for a choice: {"language":"ko"}, no spaces, no sorting.
std::string encode(LanguageChoice choice);

// Makes the parent folders that are missing, then replaces the file in one step.
// Throws FileSystemError; the old file is then left as it was.
void write(const std::string& path, LanguageChoice choice);

}  // namespace qm::LanguageFile
