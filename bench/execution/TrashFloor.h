#pragma once

#include <string>
#include <vector>

// The floor of moving reviewed folders to the Trash with a look at running programs: a plain
// program that takes one look at the process table for all the folders (every process's
// executable, working folder and open files, sorted) and then, for each folder, reads its status,
// walks its contents (the status of every entry), looks its path up in the look, reads its status
// again, renames it into the Trash folder and writes a journal line. Nothing of the engine's
// (protection, plan, records) is used: what no design can go below.
namespace qm::bench::TrashFloor {

// Moves each of `folders` into `trash` (an existing folder on their volume), writing a line for
// each to the journal at `journal`. Returns how many were moved; a folder a program uses, or one
// that changed between the two looks at it, stays.
int moveAll(const std::vector<std::string>& folders, const std::string& trash, const std::string& journal);

}  // namespace qm::bench::TrashFloor
