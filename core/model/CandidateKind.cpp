/*
 * Reads the path out of a kind, as a copy or in place.
 */
#include "core/model/CandidateKind.h"

namespace qm {

std::optional<std::string> CandidateKind::pathValue() const {
    if (const auto* path = std::get_if<Path>(&value)) return path->path;
    return std::nullopt;
}

// The pointer leads into this kind and must not outlive it.
const SharedText* CandidateKind::pathOrNull() const {
    const auto* path = std::get_if<Path>(&value);
    return path ? &path->path : nullptr;
}

}  // namespace qm
