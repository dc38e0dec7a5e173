#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The journal's lines as its readers go through them: a block at a time, so a journal of any
// length is read in bounded memory. The file is opened without following a link at its name and
// without blocking, and must be a regular file.
namespace qm::JournalLines {

// The longest line handed on; a longer one (no line of the journal's writer comes near it) is
// passed over whole, so a file with no line feeds never fills the memory.
constexpr std::size_t longestLine = 4u << 20;

// Calls `line` with each line, first to last, without its line feed. False when the file cannot
// be opened or read; the lines read until then have been handed on.
bool forEach(const std::string& path, const std::function<void(std::string_view)>& line,
             std::size_t blockSize = 1u << 20);

// The same, last line first: the reader of recent runs stops reading nothing for a long history.
bool forEachFromEnd(const std::string& path, const std::function<void(std::string_view)>& line,
                    std::size_t blockSize = 1u << 20);

}  // namespace qm::JournalLines
