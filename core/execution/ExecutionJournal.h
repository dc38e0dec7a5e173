#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/execution/ItemResult.h"

namespace qm {

// The append-only record of removal runs and put backs: one JSON object per line, written by the
// shared encoder with its line feeds turned into blanks. Nothing reads it back during a run, and
// a line that cannot be written is lost without stopping the caller.
//
// Each append opens the file with O_APPEND (never following a link at its name, never waiting in
// the open, creating it when missing, refusing anything but a regular file), writes the whole line at once and closes it, so a removal run and a put back that
// write to the same file never overwrite each other's lines. One object per run or put back;
// appends of one object are serialised in call order. A journal whose last line was cut short
// gets a line feed first, so the cut line never takes the next one with it.
class ExecutionJournal {
public:
    using Record = std::map<std::string, std::string>;

    explicit ExecutionJournal(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Append one line. False when the line could not be encoded or written; never throws.
    bool appendRecord(const Record& record);
    bool appendResult(const ItemResult& result);

    // A line's text for an encoded value: line feeds become blanks, one line feed ends it.
    static std::string line(const std::string& encoded);

private:
    template <class T>
    bool append(const T& value);
    bool write(const std::string& text);

    std::string path_;
    std::mutex mutex_;
};

}  // namespace qm
