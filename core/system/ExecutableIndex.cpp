#include "core/system/ExecutableIndex.h"

#include <algorithm>

#include "core/fs/PathPolicy.h"

namespace qm {
namespace {

using IndexedPath = std::pair<std::string, std::size_t>;

// The first entry whose path is not below `path` in the list's order.
auto firstFrom(const std::vector<IndexedPath>& sorted, std::string_view path) {
    return std::ranges::lower_bound(sorted, path, {},
                                    [](const IndexedPath& entry) { return std::string_view(entry.first); });
}

}  // namespace

ExecutableIndex::ExecutableIndex(const std::vector<RunningProcess>& processes) {
    for (std::size_t place = 0; place < processes.size(); ++place) {
        const auto& path = processes[place].executablePath;
        if (!path) continue;
        if (auto normal = PathPolicy::normalized(*path)) sorted_.emplace_back(std::move(*normal), place);
    }
    std::ranges::sort(sorted_);
}

std::vector<std::size_t> ExecutableIndex::within(std::string_view folder) const {
    const auto normal = PathPolicy::normalized(folder);
    if (!normal) return {};
    std::vector<std::size_t> places;
    if (*normal == "/") {
        for (const auto& entry : sorted_) places.push_back(entry.second);
    } else {
        // The folder itself, then what lies below it: every path from "folder/" up to "folder0",
        // "0" being the character after "/".
        for (auto entry = firstFrom(sorted_, *normal); entry != sorted_.end() && entry->first == *normal; ++entry) {
            places.push_back(entry->second);
        }
        const auto end = firstFrom(sorted_, *normal + "0");
        for (auto entry = firstFrom(sorted_, *normal + "/"); entry != end; ++entry) places.push_back(entry->second);
    }
    std::ranges::sort(places);
    return places;
}

}  // namespace qm
