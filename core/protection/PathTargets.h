#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The targets of path-prefix and exact-path rules in the order they were added, looked up by
// their lengths: a target holds a path only where the path ends or has a "/" at the target's
// length (see liesInside), so a lookup tries the few targets of those lengths instead of all.
// The answers are those of trying every target in order; paths and targets are compared as given.
class PathTargets {
public:
    // Appends a target after those added before. An exact target holds only the path equal to it.
    void add(std::string target, bool exact);

    bool empty() const { return targets_.empty(); }
    std::size_t size() const { return targets_.size(); }

    // The position of the first target that is the path or, unless it is exact, holds it; none
    // when no target does.
    std::optional<std::size_t> firstMatch(std::string_view path) const;
    // Appends the positions of every target that is the path or, unless exact, holds it, in
    // ascending order.
    void appendMatches(std::string_view path, std::vector<std::uint32_t>& positions) const;

    // What the targets say of the paths of one folder's entries, folder + "/" + a name without
    // "/", found once for all of them: a walk asks for entry after entry of one folder.
    struct FolderMatches {
        std::optional<std::uint32_t> first;  // the first target that holds every one of the paths
        std::vector<std::uint32_t> named;    // the targets that one of the paths may be, ascending
        // The targets that begin with the folder and "/", places [belowBegin, belowEnd) of the
        // targets sorted by text, among which a subfolder's are found.
        std::size_t belowBegin = 0;
        std::size_t belowEnd = 0;
    };
    // `folder` is empty (the entries of "/") or has no trailing "/".
    void matchFolder(std::string_view folder, FolderMatches& matches) const;
    // The same for a subfolder of a folder whose matches are known: `folder` holds that folder's
    // path in its first `parentLength` bytes and a "/" after them.
    void matchSubfolder(std::string_view folder, std::size_t parentLength, const FolderMatches& parent,
                        FolderMatches& matches) const;
    // firstMatch for a path of the folder the matches were found for.
    std::optional<std::size_t> firstMatch(const FolderMatches& matches, std::string_view path) const;

private:
    struct Target {
        std::string text;
        bool exact = false;
    };
    // Calls `visit(position)` for each target that matches, length by length (each position once),
    // until it returns false.
    template <class Visit>
    void visitMatches(std::string_view path, Visit visit) const;
    // The "/" targets that match the path, then the targets of one length that begin it (`whole`
    // when the length is the path's, which an exact target needs); false once `visit` stops.
    template <class Visit>
    bool visitRoot(bool pathIsRoot, Visit& visit) const;
    template <class Visit>
    bool visitLength(std::string_view path, std::size_t length, bool whole, Visit& visit) const;
    // The first target at each "/" of the folder from `from` on and at its end, into `matches`,
    // then the targets among [begin, end) by text that are whole paths of the folder.
    void matchBelow(std::string_view folder, std::size_t from, std::size_t begin, std::size_t end,
                    FolderMatches& matches) const;

    std::vector<Target> targets_;
    // The positions of the targets by the length of their texts, ascending.
    std::vector<std::vector<std::uint32_t>> byLength_;
    std::size_t shortest_ = SIZE_MAX;    // the length of the shortest target
    std::vector<std::uint32_t> byText_;  // the positions of the targets by their texts, ascending
};

}  // namespace qm
