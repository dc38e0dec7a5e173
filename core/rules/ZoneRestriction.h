#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupRuleKind.h"

// Keeping everything but a rule's own units away from the four rule folders.
namespace qm::CleanupRules {

// An item's place on disk: full device and inode numbers, compared as they are.
struct DeviceInode {
    std::int64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const DeviceInode&) const = default;
};

// The place of the item at the path, following a final symbolic link or not; none when its status
// cannot be read.
std::optional<DeviceInode> deviceInode(const std::string& path, bool followFinalLink);

// The same as text: the device as a signed 32-bit decimal, ":", the inode. Only for showing or
// recording; places are compared with deviceInode, since device numbers here are 64-bit.
std::optional<std::string> deviceInodeText(const std::string& path, bool followFinalLink);

// Why a path may not be removed by an ordinary source: it is "/", is or holds a rule folder, or
// lies inside one without being a unit of that folder's rule (compared in lower case, after
// folding the data volume); failing that, the same by device and inode, so a path reached through
// a symbolic link or another name of a rule folder is held back too. A path or home that cannot
// be normalised gives the unreadable-location message. None when the path is free.
std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view home);

// The rule folders of one home with their places read once, for many zoneRestriction questions
// in a row (every path of one plan): each answer then reads only the path and its ancestors. A
// rule folder made or moved after the value was made is not seen, so make one per batch.
class RuleZones {
public:
    explicit RuleZones(std::string_view home);
    // zoneRestriction(path, home) for the home given.
    std::optional<LocalizedMessage> restriction(std::string_view path) const;
    // Whether none of the rule folders existed when the value was made: each answer then comes
    // from the path alone and reads nothing.
    bool foundNoRuleFolder() const { return roots_.empty(); }

private:
    struct Place {
        DeviceInode key;
        CleanupRuleKind kind;
    };
    // The comparison by device and inode alone, for a folded path.
    std::optional<LocalizedMessage> identityRestriction(std::string_view path) const;

    std::optional<std::string> home_;      // folded; none when the home cannot be normalised
    std::vector<std::string> lowerRoots_;  // every rule folder's path in lower case, in rule order
    std::vector<Place> roots_;             // the rule folders that exist, in rule order
    std::vector<Place> ancestors_;         // their ancestors, nearest first, rule by rule
};

}  // namespace qm::CleanupRules
