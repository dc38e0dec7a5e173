#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/BinaryArchitectures.h"
#include "core/model/FileIdentity.h"
#include "core/plugins/PluginBundleProblem.h"
#include "core/plugins/PluginBundleStructure.h"

// Reads a plug-in bundle without following links and without running anything: its
// Contents/Info.plist (XML or binary, at most 1 MiB, cloud-only files never read) and the Mach-O
// headers of the program it names. Every problem is a value; every descriptor opened here is
// closed before a call returns. Stateless; calls may run on any thread at once.
namespace qm::PluginBundleReader {

inline constexpr std::uint64_t maxInfoPlistBytes = 1'048'576;

// Why a file of the bundle could not be read.
struct ReadFailure {
    LocalizedMessage message;
    bool operator==(const ReadFailure&) const = default;
};

struct FileContents {
    std::vector<std::uint8_t> bytes;
    FileIdentity identity;
};

struct ProgramHeader {
    FileIdentity identity;
    BinaryArchitectures architectures;
};

// The bundle folder at `bundlePath` read whole, or the first problem met.
std::variant<PluginBundleStructure, PluginBundleProblem> readStructure(const std::string& bundlePath);

// The regular file `name` directly in the open folder, read in full up to `limit` bytes (a file
// larger than the limit is refused), with its identity as opened. The folder stays open.
std::variant<FileContents, ReadFailure> readFile(int folderFD, const std::string& name, std::uint64_t limit);

// The program file `name` in the open folder: its identity and the architectures its headers name
// (an unrecognised header is no failure); a failed read of the headers is one.
std::variant<ProgramHeader, ReadFailure> readProgram(int folderFD, const std::string& name);

// The text of a property-list value when it is usable: non-empty, at most 255 bytes of UTF-8, no
// control character; none otherwise. Returned untrimmed.
std::optional<std::string> plistString(const std::optional<std::string>& value);

// False for an empty name, one over 255 bytes, "." or "..", or one holding "/", ":", U+007F or a
// character below U+0020.
bool isSafeExecutableName(const std::string& name);

}  // namespace qm::PluginBundleReader
