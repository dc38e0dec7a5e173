#pragma once

#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupRuleKind.h"

// Finding the units of one rule by listing its rule folder in the layout its tool keeps.
namespace qm::CleanupRules {

// Folders that could not be listed, by path, each with why.
using UnreadableFolders = std::map<std::string, LocalizedMessage>;

// The paths below one rule folder that name a unit of that kind, sorted, with the folders that
// could not be read. Never fails: an absent folder is empty, any other listing failure is recorded.
// Only real folders are descended into (a symbolic link never is).
struct Discovery {
    std::vector<std::string> paths;
    UnreadableFolders unreadable;
    bool operator==(const Discovery&) const = default;
};
Discovery discoverUnits(CleanupRuleKind kind, std::string_view home);

// The folders directly inside `path`, in listing order. An absent folder gives none silently; any
// other failure gives none and records (replacing) a reason under the path.
std::vector<std::string> subfolders(const std::string& path, UnreadableFolders& unreadable);

// How a read failure of a rule location is worded: "It could not be read (access denied)." for a
// denial, else the error's message (a file-system error's own, any other's description) in
// parentheses.
LocalizedMessage unreadableMessage(const std::exception& error);

}  // namespace qm::CleanupRules
