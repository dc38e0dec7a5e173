#pragma once

#include <string>
#include <string_view>

namespace qm {

// Paths as the protection engine compares them: every answer is computed from path text alone.

// The path normalised (kept as given when normalisation refuses it), then with the data volume
// folded away: "/System/Volumes/Data" becomes "/", "/System/Volumes/Data/Users/x" becomes
// "/Users/x".
std::string comparablePath(std::string_view path);

// Whether comparablePath gives the path back unchanged, told without normalising: an absolute
// path with no empty or "." component, no trailing "/" and not on the data volume. A walk's entry
// paths are; false for some others that would come back unchanged too. The part before the last
// "/" is looked at once for paths in a row that share it, as a folder's entries do.
bool isComparable(std::string_view path);
// isComparable in two steps for a walk, which asks it of entry after entry of one folder: whether
// a folder part (what a path holds before its last "/") allows it, once for all the entries, and
// whether a path whose folder part allows it, with its last "/" at `lastSlash`, is comparable.
bool isComparableFolderPart(std::string_view folder);
bool isComparableInFolder(std::string_view path, std::size_t lastSlash);

// "/System/Volumes/Data" and what lies below it, as the paths the system shows for them.
std::string foldingDataVolume(std::string path);

// Whether the path is "/System/Volumes/Data" or lies below it, so that folding changes it.
bool isOnDataVolume(std::string_view path);

// The path equals the folder, the folder is "/", or the path begins with the folder and "/".
// Compared exactly: "/Users/ab" does not lie inside "/Users/a".
bool liesInside(std::string_view path, std::string_view folder);

// The path lies inside the folder and is not the folder itself.
bool liesStrictlyInside(std::string_view path, std::string_view folder);

}  // namespace qm
