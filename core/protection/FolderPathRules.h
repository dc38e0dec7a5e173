#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/protection/GlobRules.h"
#include "core/protection/InsideRules.h"

namespace qm {

// What the rules inside a root and the globs say of one folder's entries, found once for all of
// them: a walk hands its entries folder by folder, mostly a folder's after its parent's or next
// to them, so what was found for the folders above the last one is kept and only the part of a
// path below the nearest of them is read. Not shared between threads.
class FolderPathRules {
public:
    struct Folder {
        std::size_t length = 0;  // of the folder's path, a folder part of the paths asked about
        bool comparable = true;  // isComparableFolderPart; the rest is found only when it holds
        InsideRules::FolderMatches inside;
        GlobRules::FolderPart globs;  // of the folder's path and the "/" after it
    };

    // What was found for the folder part of `path` (before its last "/", at `slash`) under the
    // given rules.
    const Folder& of(const InsideRules& inside, const GlobRules& globs, std::string_view path, std::size_t slash);

private:
    void restart(const InsideRules& inside, const GlobRules& globs);

    std::uint64_t insideSerial_ = 0;  // none
    std::uint64_t globSerial_ = 0;
    std::string folder_;
    // The folder "" (the entries of "/"), then folders each inside the one before, down to the
    // last folder asked about: each a folder part of folder_.
    std::vector<Folder> levels_;
};

}  // namespace qm
