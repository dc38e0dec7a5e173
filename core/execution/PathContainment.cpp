/*
 * Keeps each distinct path with the position of its first add, and finds a path's holder by
 * looking up its parent folders in that map.
 */
#include "core/execution/PathContainment.h"

#include <algorithm>

namespace qm {

std::string_view PathContainment::add(std::string path) {
    // The count advances for a repeated path too: adding /a, /a, /b gives /b position 2.
    return first_.try_emplace(std::move(path), count_++).first->first;
}

std::optional<std::size_t> PathContainment::position(std::string_view path) const {
    const auto found = first_.find(path);
    if (found == first_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::size_t> PathContainment::firstHolder(std::string_view path) const {
    if (path == "/") return std::nullopt;
    std::optional<std::size_t> first = position("/");
    const auto keep = [&first](std::optional<std::size_t> found) {
        // The earliest added holder wins, not the nearest folder.
        if (found && (!first || *found < *first)) first = found;
    };
    // Every parent folder of "/a/b/c" ends right before one of its later "/": "/a", "/a/b".
    for (auto slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        keep(position(path.substr(0, slash)));
    }
    return first;
}

}  // namespace qm
