#pragma once

#include <optional>
#include <string>

// Where bench-execution-driver keeps the sets it prepares in a work folder, the engine's and the
// peer's, for the programs that take the next one each run.
namespace qm::bench::ExecutionSets {

std::string home(const std::string& work);
// The engine's sets, each a folder "<n>" with its plan "<n>.json" in plans().
std::string engineSets(const std::string& work);
std::string peerSets(const std::string& work);
// The peer's Trash folder, with a folder "<n>" for each set.
std::string peerTrash(const std::string& work);
std::string plans(const std::string& work);

// The lowest-numbered set left in the folder (a file "<n>.json" or a folder "<n>"), if any.
std::optional<std::string> nextSet(const std::string& folder);

}  // namespace qm::bench::ExecutionSets
