/*
 * Sorts files into archive kinds by name alone, comparing in lower case. Two separate answers live
 * here: the extension sets, meant to be queried with lowercasedExtension, and format(), which has
 * its own list of names. A change to one does not reach the other.
 */
#include "core/archive/ArchiveFormat.h"

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"

namespace qm::ArchiveInspector {

const ExtensionSet& archiveExtensions() {
    static const ExtensionSet extensions{
        "zip",  "7z",  "rar", "tar",         "tgz", "tbz",  "tbz2", "txz", "gz",    "bz2",  "xz",  "zst",  "lz",
        "lzma", "dmg", "iso", "sparseimage", "pkg", "mpkg", "xip",  "sit", "sitx",  "cab",  "xar", "cpio", "crate",
        "gem",  "jar", "aar", "whl",         "apk", "ipa",  "xpi",  "crx", "nupkg", "vsix", "war", "ear"};
    return extensions;
}

// Each member is also in archiveExtensions, and has to be: archiveReviewMatch tests that set first
// and returns before it looks here.
const ExtensionSet& zipFamilyExtensions() {
    static const ExtensionSet extensions{"zip", "jar", "aar",   "whl",  "apk", "ipa",
                                         "xpi", "crx", "nupkg", "vsix", "war", "ear"};
    return extensions;
}

const ExtensionSet& zipPackageExtensions() {
    static const ExtensionSet extensions{"jar", "aar", "whl", "nupkg", "war", "ear", "vsix", "xpi", "crx"};
    return extensions;
}

std::string lowercasedExtension(std::string_view path) {
    // A trailing "/" marks a folder; it does not end the name ("lib.zip/" is a zip folder).
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    return lowercased(nameExtension(lastPathComponent(path)));
}

Format format(std::string_view path) {
    // Kept in a local because `extension` below is a view into it.
    const std::string name = lowercased(lastPathComponent(path));
    if (endsWithAny(name, tarSuffixes)) return Format::tar;
    const std::string_view extension = nameExtension(name);
    if (extension == "zip") return Format::zip;
    if (extension == "pkg" || extension == "mpkg") return Format::installerPackage;
    if (extension == "dmg" || extension == "iso" || extension == "sparseimage" || extension == "sparsebundle" ||
        extension == "cdr") {
        return Format::diskImage;
    }
    if (extension == "xip") return Format::xip;
    // Also the answer for extensions that archiveExtensions lists but no test above names, such as
    // "7z" and "jar".
    return Format::unsupported;
}

}  // namespace qm::ArchiveInspector
