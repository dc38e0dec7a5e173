#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qm::PathPolicy {

// System locations and volume bookkeeping: protected themselves and everything inside. Exact
// macOS table; the Linux system locations are a second table consulted beside it.
extern const std::array<std::string_view, 21> protectedPrefixes;
extern const std::array<std::string_view, 10> platformProtectedPrefixes;
// Names that protect a path wherever they stand as one of its components (case-sensitive).
extern const std::set<std::string, std::less<>> protectedNames;
// Whether the name is one of protectedNames, or a removal's staging folder (whose entries are
// its own until it is recovered); most names are told apart by their first byte and length
// without searching the set.
bool isProtectedName(std::string_view name);
// Folders protected only as themselves, not what lies inside.
extern const std::array<std::string_view, 7> protectedExactPaths;
extern const std::array<std::string_view, 8> platformProtectedExactPaths;

// The one normal form of a path: absolute, no NUL, empty and "." components dropped, no trailing
// "/". A path that is relative, holds a NUL or has any ".." component is refused (none); ".." is
// never resolved. Nothing is looked up on disk and no links are resolved.
std::optional<std::string> normalized(std::string_view path);
// Whether the path is its own normal form, so normalized gives it back unchanged: absolute, no
// NUL, no trailing "/" (but "/" itself), and no empty, "." or ".." component.
bool isNormal(std::string_view path);

// Whether no operation may act on the path: a refused path, a protected prefix or name, or one of
// the exact paths. "/System/Volumes/Data" is folded away first.
bool isProtected(std::string_view path);

// The first prefix of `path` (the path itself included) that is a symbolic link, or none. The
// trusted root and the folders above it are not tested; prefixes outside the root's subtree are.
// A missing prefix ends the test with none. The walk descends through descriptors without
// following links. Throws FileSystemError: invalidPath (with the caller's text) for a path that
// cannot be normalised, or the mapped errno of a prefix that cannot be examined. An unusable
// root counts as "/".
std::optional<std::string> symlinkedComponent(std::string_view path, std::string_view trustedRoot);

}  // namespace qm::PathPolicy
