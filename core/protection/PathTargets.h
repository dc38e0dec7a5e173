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

private:
    struct Target {
        std::string text;
        bool exact = false;
    };
    // Calls `visit(position)` for each target that matches, length by length (each position once),
    // until it returns false.
    template <class Visit>
    void visitMatches(std::string_view path, Visit visit) const;

    std::vector<Target> targets_;
    // The positions of the targets by the length of their texts, ascending.
    std::vector<std::vector<std::uint32_t>> byLength_;
    std::size_t shortest_ = SIZE_MAX;  // the length of the shortest target
};

}  // namespace qm
