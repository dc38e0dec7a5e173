#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// What reading a data file of the app gave: its bytes, or the problem why it could not be read;
// neither when no file exists.
struct DataFileContents {
    std::optional<std::string> bytes;
    std::optional<LocalizedMessage> problem;
};

// The largest data file read. The app writes kilobytes; a file past this is not one of ours, and
// reading it whole could exhaust memory.
inline constexpr std::uint64_t largestDataFileBytes = 16ull << 20;

// Reads the whole file without following a link at its name. Only ENOENT from lstat counts as a
// missing file; any other failure, a link, anything but a regular file or a file larger than
// largestDataFileBytes is the "could not be read" problem with the system's reason.
DataFileContents readDataFile(const std::string& path);

// The "is damaged" problem of a file whose contents could not be decoded: a missing key is named
// (the innermost one), other decoding errors give their description, anything else its text.
LocalizedMessage damagedFileProblem(const std::string& fileName, const std::exception& error);

template <class T>
struct LoadedDataFile {
    std::optional<T> value;
    std::optional<LocalizedMessage> problem;
};

// Reads and decodes a data file (ISO 8601 dates): the value, or the problem, or neither for a
// missing file.
template <class T>
LoadedDataFile<T> loadDataFile(const std::string& path, const std::string& fileName) {
    auto contents = readDataFile(path);
    if (!contents.bytes) return {std::nullopt, std::move(contents.problem)};
    try {
        return {json::Decoder::iso8601().read<T>(*contents.bytes), std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, damagedFileProblem(fileName, error)};
    }
}

}  // namespace qm
