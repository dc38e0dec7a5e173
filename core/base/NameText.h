#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Pieces of a single name or path taken from its text alone, shared by walks, archive listings
// and the protection rules.

// The text after the name's last "."; empty when there is none or when the only "." is the
// first character (".env" has none, "a.tar.gz" has "gz").
std::string_view nameExtension(std::string_view name);

// Whether the text ends with one of the suffixes, compared exactly.
bool endsWithAny(std::string_view text, std::span<const std::string_view> suffixes);

// The text after the last "/" (all of it when there is none); "/" itself for the root.
std::string_view lastPathComponent(std::string_view path);

// The folder that holds the path: the text before the last "/", and "/" for "/x", "/" and a
// path with no "/".
std::string parentFolderPath(const std::string& path);

// The lower-cased name up to its first "." ("Foo.vst3" gives "foo").
std::string bundleStem(std::string_view name);

// Every character is an ASCII letter or digit (true for empty text).
bool isASCIIAlphanumeric(std::string_view text);

// The text with every occurrence of `from` (not empty) replaced by `to`, left to right; a
// replacement is never searched again.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);

// The pieces between the separators, empty pieces dropped ("..a..b." gives "a", "b"), as copies.
std::vector<std::string> nonEmptyPieceStrings(std::string_view text, char separator);

// The parts with the separator between each two.
std::string joinedText(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace qm
