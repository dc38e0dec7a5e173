#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qm {

// The positions of records in one inventory list by their identifiers, so that matching a line
// of docker output against the list takes a few look-ups instead of a pass over every record.
// Each query answers the first position, in list order, among the records it matches. An empty
// identifier is never held and never matches: it would be a prefix of every identifier.
class DockerIDIndex {
public:
    // Records the identifier of the record at `position`; an empty one is ignored.
    void add(const std::string& id, std::size_t position);
    // The record at `position` now has `newID` in place of `oldID`.
    void rename(const std::string& oldID, const std::string& newID, std::size_t position);

    // The first record whose identifier is `id` or a prefix of it. Looks up every prefix, so
    // callers keep `id` short (a checked identifier).
    std::optional<std::size_t> firstPrefixOf(std::string_view id) const;
    // The first record whose identifier begins with `id`, itself included.
    std::optional<std::size_t> firstExtending(std::string_view id) const;
    // The first record whose identifier stands anywhere in `id`. Looks up every piece of `id`, so
    // callers keep it short (a checked identifier).
    std::optional<std::size_t> firstContainedIn(std::string_view id) const;
    // The first record whose identifier is exactly `id`.
    std::optional<std::size_t> firstEqualTo(std::string_view id) const;

    // The earlier of two answers.
    static std::optional<std::size_t> earlier(std::optional<std::size_t> first, std::optional<std::size_t> second);

private:
    std::map<std::string, std::set<std::size_t>, std::less<>> positions_;
};

}  // namespace qm
