/*
 * Answers identifier queries from an ordered map of identifiers to positions. The wider queries
 * are built from the narrower ones: firstContainedIn runs firstPrefixOf on each suffix, which runs
 * firstEqualTo on each prefix, and earlier folds the answers into the lowest position.
 */
#include "core/providers/docker/DockerIDIndex.h"

#include <algorithm>

namespace qm {

void DockerIDIndex::add(const std::string& id, std::size_t position) {
    if (!id.empty()) positions_[id].insert(position);
}

void DockerIDIndex::rename(const std::string& oldID, const std::string& newID, std::size_t position) {
    if (const auto found = positions_.find(oldID); found != positions_.end()) {
        // Records can share an identifier, so only this position goes. An emptied set must go too,
        // as the queries read begin() of the sets they find.
        found->second.erase(position);
        if (found->second.empty()) positions_.erase(found);
    }
    add(newID, position);
}

std::optional<std::size_t> DockerIDIndex::firstEqualTo(std::string_view id) const {
    const auto found = positions_.find(id);
    if (id.empty() || found == positions_.end()) return std::nullopt;
    return *found->second.begin();
}

std::optional<std::size_t> DockerIDIndex::firstPrefixOf(std::string_view id) const {
    std::optional<std::size_t> first;
    for (std::size_t length = 1; length <= id.size(); ++length)
        first = earlier(first, firstEqualTo(id.substr(0, length)));
    return first;
}

std::optional<std::size_t> DockerIDIndex::firstExtending(std::string_view id) const {
    std::optional<std::size_t> first;
    if (id.empty()) return first;
    // Identifiers beginning with id stand together in the sorted map from lower_bound on, so the
    // walk ends at the first other one. They come in text order, not list order, hence the fold
    // over all of them.
    for (auto entry = positions_.lower_bound(id); entry != positions_.end() && entry->first.starts_with(id); ++entry) {
        first = earlier(first, *entry->second.begin());
    }
    return first;
}

std::optional<std::size_t> DockerIDIndex::firstContainedIn(std::string_view id) const {
    std::optional<std::size_t> first;
    // For n characters this makes n(n+1)/2 look-ups: 2556 for "sha256:" and 64 digits.
    for (std::size_t start = 0; start < id.size(); ++start) first = earlier(first, firstPrefixOf(id.substr(start)));
    return first;
}

std::optional<std::size_t> DockerIDIndex::earlier(std::optional<std::size_t> first, std::optional<std::size_t> second) {
    if (!first) return second;
    if (!second) return first;
    return std::min(*first, *second);
}

}  // namespace qm
