#pragma once

#include <string>
#include <vector>

// The floor of removing reviewed folders permanently with every check kept: a plain program that
// takes one look at the running programs' executables for all the folders, writes and syncs one
// record and makes one staging folder beside them, and then, for each folder, reads its status,
// walks its contents (each folder opened and read through its descriptor, the status of every
// other entry) and removes it depth first: each folder opened and checked against the walk, each
// entry moved into staging by name, read there, checked and unlinked, each emptied folder moved
// in, checked and removed, with one note written for each folder's moves. Nothing of the engine's
// (protection, plan, manifests) is used: what no design that keeps the checks can go below.
namespace qm::bench::RemovalFloor {

// Removes each of `folders` (beside each other in one parent), keeping its record in `records`
// (an existing folder). Returns how many went whole; a folder a program runs from, or one that
// changed since its walk, stays, as does each changed entry in it.
int removeAll(const std::vector<std::string>& folders, const std::string& records);

}  // namespace qm::bench::RemovalFloor
