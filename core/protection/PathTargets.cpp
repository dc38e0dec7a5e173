#include "core/protection/PathTargets.h"

#include <algorithm>
#include <utility>

namespace qm {

void PathTargets::add(std::string target, bool exact) {
    const std::size_t length = target.size();
    if (byLength_.size() <= length) byLength_.resize(length + 1);
    shortest_ = std::min(shortest_, length);
    byLength_[length].push_back(static_cast<std::uint32_t>(targets_.size()));
    targets_.push_back({std::move(target), exact});
}

template <class Visit>
void PathTargets::visitMatches(std::string_view path, Visit visit) const {
    // "/" holds every path, as liesInside has it, and is the whole of "/" only; it is visited here
    // and never below, where a "/" at position 1 or a path "/" would reach it again.
    if (byLength_.size() > 1) {
        for (const std::uint32_t position : byLength_[1]) {
            const Target& target = targets_[position];
            if (target.text == "/" && (!target.exact || path == "/") && !visit(position)) return;
        }
    }
    // The targets of one length that begin the path; `whole` when the target would be the whole
    // path, which an exact target needs.
    const auto tryLength = [&](std::size_t length, bool whole) {
        if (length >= byLength_.size()) return true;
        for (const std::uint32_t position : byLength_[length]) {
            const Target& target = targets_[position];
            if (target.text == "/") continue;
            if ((whole || !target.exact) && path.starts_with(target.text) && !visit(position)) return false;
        }
        return true;
    };
    const std::size_t longest = std::min(path.size(), byLength_.size());
    for (std::size_t at = path.find('/', shortest_); at < longest; at = path.find('/', at + 1)) {
        if (!tryLength(at, false)) return;
    }
    tryLength(path.size(), true);
}

std::optional<std::size_t> PathTargets::firstMatch(std::string_view path) const {
    std::optional<std::size_t> first;
    visitMatches(path, [&first](std::uint32_t position) {
        if (!first || position < *first) first = position;
        return true;
    });
    return first;
}

void PathTargets::appendMatches(std::string_view path, std::vector<std::uint32_t>& positions) const {
    const std::size_t start = positions.size();
    visitMatches(path, [&positions](std::uint32_t position) {
        positions.push_back(position);
        return true;
    });
    std::sort(positions.begin() + static_cast<std::ptrdiff_t>(start), positions.end());
}

}  // namespace qm
