#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

// What kind of archive a file is, judged by its name alone; the file is never opened.
namespace qm::ArchiveInspector {

enum class Format { zip, tar, installerPackage, diskImage, xip, unsupported };

using ExtensionSet = std::set<std::string, std::less<>>;

// Every extension of an archive or disk image (38 members).
const ExtensionSet& archiveExtensions();
// Formats stored as ZIP, which the ZIP reader can open (12 members).
const ExtensionSet& zipFamilyExtensions();
// ZIP-based package formats whose contents count as inside a package (9 members).
const ExtensionSet& zipPackageExtensions();

// The suffixes of tar files, tried in this order against the lower-cased last path component.
inline constexpr std::array<std::string_view, 8> tarSuffixes{".tar", ".tar.gz", ".tar.bz2", ".tar.xz",
                                                             ".tgz", ".tbz",    ".tbz2",    ".txz"};

// The lower-cased text after the last "." of the path's last component (trailing "/" aside);
// empty when there is none or when the only "." starts the name.
std::string lowercasedExtension(std::string_view path);

// The format by name: a tar suffix first (so "x.tar.gz" is tar but "x.gz" is not), then the
// extension alone.
Format format(std::string_view path);

}  // namespace qm::ArchiveInspector
