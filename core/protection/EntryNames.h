#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qm {

// Tests of a single entry name that the walk verdicts and the cleanup rules share. They look at
// the name alone, never at the disk.

// The text after the name's last "."; empty when there is none or when the only "." is the
// first character (".env" has none, "a.tar.gz" has "gz").
std::string_view nameExtension(std::string_view name);

// Whether the text ends with one of the suffixes, compared exactly.
bool endsWithAny(std::string_view text, std::span<const std::string_view> suffixes);

// The text after the last "/" (all of it when there is none); "/" itself for the root.
std::string_view lastPathComponent(std::string_view path);

// The lower-cased name up to its first "." ("Foo.vst3" gives "foo").
std::string bundleStem(std::string_view name);

// Every character is an ASCII letter or digit (true for empty text).
bool isASCIIAlphanumeric(std::string_view text);

// The name's lower-cased extension is that of a code bundle (app, framework, plugin...).
bool isCodeBundleName(std::string_view name);

// A generated copy of a source or build file: a code extension, "-" and more than five ASCII
// letters or digits ("main.js-3f9a7c21"). The extension is compared as it is.
bool isCodeArtifactName(std::string_view name);

// A licence notice shipped with a package ("license-mit.txt", "react.license.txt") rather than
// licence key material ("license.dat", "license-key.txt"). Takes a lower-cased name.
bool isLicenseNoticeName(std::string_view lowercasedName);

}  // namespace qm
