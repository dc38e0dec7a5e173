#pragma once

#include <optional>
#include <string>

#include "core/model/ContentRole.h"

namespace qm {

// What a folder walk knows about the folder it is in, derived from the parent's context when it
// descends (see DescendantPolicy), so no ancestor path is looked at again.
struct DirectoryContext {
    ContentRole role = ContentRole::generic;
    // This folder is, or lies inside, a recognised package: a code bundle, a folder with a
    // package manifest, Python distribution metadata.
    bool insidePackage = false;
    // The lower-cased stem of the nearest enclosing code or plug-in bundle, when one is known.
    std::optional<std::string> codeBundleName{};
    // This folder is a site-packages folder whose entries are packages.
    bool childrenArePackages = false;
    // This folder or an ancestor was recognised as holding music work.
    bool inMusicContext = false;

    bool operator==(const DirectoryContext&) const = default;
};

}  // namespace qm
