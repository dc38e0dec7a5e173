#pragma once

#include <string>
#include <string_view>

namespace qm {

// Tests of a single entry name that the walk verdicts and the cleanup rules share. They look at
// the name alone, never at the disk.

// The name's lower-cased extension is that of a code bundle (app, framework, plugin...).
bool isCodeBundleName(std::string_view name);

// A generated copy of a source or build file: a code extension, "-" and more than five ASCII
// letters or digits ("main.js-3f9a7c21"). The extension is compared as it is.
bool isCodeArtifactName(std::string_view name);

// A licence notice shipped with a package ("license-mit.txt", "react.license.txt") rather than
// licence key material ("license.dat", "license-key.txt"). Takes a lower-cased name.
bool isLicenseNoticeName(std::string_view lowercasedName);

}  // namespace qm
