#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

// Normalised paths, in the order they were added, asked which of them holds another path. A
// lookup goes through the asked path's own parent folders, so it costs the path's depth rather
// than the number of paths held; the answers are those of comparing with every path in order.
class PathContainment {
public:
    // Adds the next path; of equal paths the first position counts. The path as held comes back,
    // valid as long as this value.
    std::string_view add(std::string path);
    // Makes room for `count` paths at once, so adding them never rehashes.
    void reserve(std::size_t count) { first_.reserve(count); }

    // The position of the first added path that holds `path` strictly inside it: "/" holds every
    // other path, any other folder the paths that begin with it and "/". None when no path does.
    std::optional<std::size_t> firstHolder(std::string_view path) const;

    // Whether an added path whose first position `counts` equals `path` or holds it.
    template <class Counts>
    bool holdsOrEquals(std::string_view path, Counts counts) const {
        const auto counted = [&](std::string_view held) {
            const auto found = position(held);
            return found && counts(*found);
        };
        if (counted(path)) return true;
        if (path == "/") return false;
        if (counted("/")) return true;
        for (auto slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
            if (counted(path.substr(0, slash))) return true;
        }
        return false;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::optional<std::size_t> position(std::string_view path) const;

    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> first_;
    std::size_t count_ = 0;
};

}  // namespace qm
