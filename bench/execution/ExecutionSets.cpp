/*
 * Maps a work folder to the fixed paths of its sets, plans and peer Trash, and picks the next set
 * by number. Nothing here makes or removes anything, so nextSet gives the same answer until the
 * caller takes that set away.
 */
#include "ExecutionSets.h"

#include <filesystem>

namespace qm::bench::ExecutionSets {

std::string home(const std::string& work) { return work + "/home"; }
std::string engineSets(const std::string& work) { return home(work) + "/Library/Caches/engine"; }
std::string peerSets(const std::string& work) { return home(work) + "/Library/Caches/peer"; }
std::string peerTrash(const std::string& work) { return home(work) + "/.Trash-peer"; }
std::string plans(const std::string& work) { return work + "/plans"; }

std::optional<std::string> nextSet(const std::string& folder) {
    std::optional<long> lowest;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string stem = entry.path().stem().string();
        if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos) continue;
        // Compared as numbers, so "9" comes before "10", which an order by text would reverse.
        if (!lowest || std::stol(stem) < *lowest) lowest = std::stol(stem);
    }
    if (!lowest) return std::nullopt;
    return std::to_string(*lowest);
}

}  // namespace qm::bench::ExecutionSets
