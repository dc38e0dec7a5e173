/*
 * Keeps a path that is already normal and off the data volume as a view of the caller's text; any
 * other is normalised first, then folded, into an owned copy.
 */
#include "core/fs/FoldedPath.h"

#include <utility>

#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"

namespace qm {

std::optional<FoldedPath> FoldedPath::of(std::string_view path) {
    FoldedPath folded;
    if (PathPolicy::isNormal(path) && !isOnDataVolume(path)) {
        folded.given_ = path;
        return folded;
    }
    auto normal = PathPolicy::normalized(path);
    if (!normal) return std::nullopt;
    folded.owned_ = foldingDataVolume(std::move(*normal));
    folded.owns_ = true;
    return folded;
}

}  // namespace qm
