#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The `number`-th name for an entry called `name` (1 is the name itself): "photo 2.jpg",
// ".profile 2". The stem is shortened on a UTF-8 character boundary so the whole name fits in
// 255 bytes; an extension too long to keep beside the number is treated as part of the stem.
std::string numberedName(const std::string& name, std::uint64_t number);

// Moves entry `fromName` of the folder `fromFd` into the folder `toFd` under `name` or, when that
// is taken, a free numbered name, never replacing anything (RENAME_NOREPLACE). Taken numbers are
// found by doubling and then halving the step, so a folder holding thousands of copies of one
// name costs a few dozen lookups, and numbers never run out. Returns 0 with the name used in
// `placed`, or the errno of a failed move (never EEXIST).
int moveUnderFreeName(int fromFd, const std::string& fromName, int toFd, const std::string& name, std::string& placed);

}  // namespace qm
