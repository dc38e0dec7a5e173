#include "core/protection/PathTargets.h"

#include <algorithm>
#include <utility>

namespace qm {

void PathTargets::add(std::string target, bool exact) {
    const std::size_t length = target.size();
    if (byLength_.size() <= length) byLength_.resize(length + 1);
    shortest_ = std::min(shortest_, length);
    const auto position = static_cast<std::uint32_t>(targets_.size());
    byLength_[length].push_back(position);
    const auto place =
        std::upper_bound(byText_.begin(), byText_.end(), target,
                         [this](const std::string& text, std::uint32_t other) { return text < targets_[other].text; });
    byText_.insert(place, position);
    targets_.push_back({std::move(target), exact});
}

template <class Visit>
bool PathTargets::visitRoot(bool pathIsRoot, Visit& visit) const {
    // "/" holds every path, as liesInside has it, and is the whole of "/" only; it is visited here
    // and never by length, where a "/" at position 1 or a path "/" would reach it again.
    if (byLength_.size() > 1) {
        for (const std::uint32_t position : byLength_[1]) {
            const Target& target = targets_[position];
            if (target.text == "/" && (!target.exact || pathIsRoot) && !visit(position)) return false;
        }
    }
    return true;
}

template <class Visit>
bool PathTargets::visitLength(std::string_view path, std::size_t length, bool whole, Visit& visit) const {
    if (length >= byLength_.size()) return true;
    for (const std::uint32_t position : byLength_[length]) {
        const Target& target = targets_[position];
        if (target.text == "/") continue;
        if ((whole || !target.exact) && path.starts_with(target.text) && !visit(position)) return false;
    }
    return true;
}

template <class Visit>
void PathTargets::visitMatches(std::string_view path, Visit visit) const {
    if (!visitRoot(path == "/", visit)) return;
    const std::size_t longest = std::min(path.size(), byLength_.size());
    for (std::size_t at = path.find('/', shortest_); at < longest; at = path.find('/', at + 1)) {
        if (!visitLength(path, at, false, visit)) return;
    }
    visitLength(path, path.size(), true, visit);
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

void PathTargets::matchBelow(std::string_view folder, std::size_t from, std::size_t begin, std::size_t end,
                             FolderMatches& matches) const {
    auto note = [&matches](std::uint32_t position) {
        if (!matches.first || position < *matches.first) matches.first = position;
        return true;
    };
    // What visitMatches finds for every path of the folder before reaching the path's own length:
    // the targets at each "/" of the folder and at the one after it, which begin the path when
    // they begin the folder.
    for (std::size_t at = folder.find('/', std::max(from, shortest_)); at < folder.size();
         at = folder.find('/', at + 1)) {
        visitLength(folder, at, false, note);
    }
    if (folder.size() >= shortest_) visitLength(folder, folder.size(), false, note);
    // A target that is a whole path of the folder begins with the folder and "/" and holds no
    // other "/"; those below the folder lie together among the targets sorted by text.
    const auto below = [&](std::size_t place) {
        const std::string& text = targets_[byText_[place]].text;
        return text.size() > folder.size() && text[folder.size()] == '/' && text.starts_with(folder);
    };
    while (begin < end && !below(begin)) ++begin;
    matches.belowBegin = begin;
    while (begin < end && below(begin)) {
        const std::string& text = targets_[byText_[begin]].text;
        if (text.find('/', folder.size() + 1) == std::string::npos) matches.named.push_back(byText_[begin]);
        ++begin;
    }
    matches.belowEnd = begin;
    std::sort(matches.named.begin(), matches.named.end());
}

void PathTargets::matchFolder(std::string_view folder, FolderMatches& matches) const {
    matches.first.reset();
    matches.named.clear();
    auto note = [&matches](std::uint32_t position) {
        if (!matches.first || position < *matches.first) matches.first = position;
        return true;
    };
    visitRoot(false, note);
    // The targets below the folder begin with its path and "/", and sort from there on.
    thread_local std::string opening;
    opening.assign(folder);
    opening += '/';
    const auto first = std::lower_bound(
        byText_.begin(), byText_.end(), opening,
        [this](std::uint32_t position, const std::string& text) { return targets_[position].text < text; });
    auto last = first;
    while (last != byText_.end() && targets_[*last].text.starts_with(opening)) ++last;
    matchBelow(folder, 0, static_cast<std::size_t>(first - byText_.begin()),
               static_cast<std::size_t>(last - byText_.begin()), matches);
}

void PathTargets::matchSubfolder(std::string_view folder, std::size_t parentLength, const FolderMatches& parent,
                                 FolderMatches& matches) const {
    // The parent's targets stand at the "/"s of the parent's path and at its end, the "/" after it.
    matches.first = parent.first;
    matches.named.clear();
    matchBelow(folder, parentLength + 1, parent.belowBegin, parent.belowEnd, matches);
}

std::optional<std::size_t> PathTargets::firstMatch(const FolderMatches& matches, std::string_view path) const {
    for (const std::uint32_t position : matches.named) {
        if (matches.first && position > *matches.first) break;
        if (targets_[position].text == path) return position;
    }
    return matches.first;
}

}  // namespace qm
