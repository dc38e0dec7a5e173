#pragma once

#include <optional>
#include <string>

#include "core/archive/ArchiveListing.h"
#include "core/model/FileIdentity.h"
#include "core/rules/RuleCheck.h"

// Rule HS3: what the Firebase CLI keeps in ~/.cache/firebase/emulators: emulator Java archives,
// ZIP downloads, the folders unpacked from them and the Data Connect emulator program.
namespace qm::CleanupRules {

// A Java archive that lists completely and holds META-INF/MANIFEST.MF.
void checkFirebaseJar(Check& check);
// A ZIP download that lists completely and holds the file the CLI starts the product from.
void checkFirebaseZip(const std::string& product, Check& check);
// A folder unpacked from the ZIP beside it: every entry one the ZIP names, every file of the same
// size and (only when nothing else speaks against the unit) the same CRC-32.
void checkFirebaseUnpacked(const std::string& product, const std::string& version, Check& check);
// One executable macOS program.
void checkFirebaseProgram(const std::string& version, Check& check);

// The identity of a unit that is one non-empty regular file; otherwise adds the blocker and
// gives none.
std::optional<FileIdentity> singleFileIdentity(Check& check);

// SHA-256 over one "path|size|crc" line per entry in listing order (size 0 and crc "-" when the
// listing gives none; the CRC in lower-case hexadecimal without leading zeros).
std::string zipListingDigest(const ArchiveInspector::Listing& listing);

// The name, without ".zip", of the ZIP an unpacked folder comes from: "ui-v" + version for the
// user interface, otherwise product + "-" + version.
std::string firebaseZipName(const std::string& product, const std::string& version);

// The file the CLI starts the product from: "server/server.js" for "ui", otherwise the Pub/Sub
// emulator's start script.
std::string firebaseStartFile(const std::string& product);

// The reason a ZIP could not be listed completely: its problems joined by "; ", or that it is
// encrypted when that is all.
LocalizedMessage zipProblems(const ArchiveInspector::Listing& listing);

}  // namespace qm::CleanupRules
