/*
 * Checks the Firebase units that are a single file and holds the helpers the check of unpacked
 * folders shares. Each check first takes the file's identity from the manifest, then looks into
 * the file itself. Reasons against the unit go into the Check as blockers, while the file's
 * identity and what was learned go in as references and facts. The JAR and ZIP checks differ only
 * in the entry they require and the messages they pass to checkListedDownload.
 */
#include "core/rules/FirebaseEmulatorRule.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/archive/ArchiveProblemSummary.h"
#include "core/archive/ZipDirectoryReader.h"
#include "core/catalog/L.h"
#include "core/rules/MacProgram.h"
#include "core/rules/RuleEvidence.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

// A downloaded archive: one file that lists completely and holds `required`; recorded with its
// listing digest and the listed fact.
void checkListedDownload(const std::string& required, const LocalizedMessage& requiredMissing,
                         LocalizedMessage (*listedFact)(std::int64_t), Check& check) {
    const auto identity = singleFileIdentity(check);
    if (!identity) return;
    const auto listing = ArchiveInspector::listZip(check.unit.path);
    if (!listing.isFullyInspected()) {
        check.addBlocker(messages::firebaseListingIncomplete(zipProblems(listing)));
        return;
    }
    // The entry must match the whole name exactly. When it is missing, the blocker is added but
    // the reference and the fact are still recorded, since the listing itself was complete.
    if (std::ranges::find(listing.entries, required) == listing.entries.end()) check.addBlocker(requiredMissing);
    check.references.push_back({check.unit.path, identity, zipListingDigest(listing)});
    check.facts.push_back(listedFact(static_cast<std::int64_t>(listing.entries.size())));
}

}  // namespace

std::optional<FileIdentity> singleFileIdentity(Check& check) {
    const auto root = check.manifest.find("");
    // The manifest is keyed by path relative to the unit, with "" for the unit itself, so a single
    // file has exactly that one entry.
    if (root == check.manifest.end() || root->second.fileType != FileType::regular || check.manifest.size() != 1) {
        check.addBlocker(messages::checkNotSingleFile());
        return std::nullopt;
    }
    if (root->second.size == 0) {
        check.addBlocker(messages::checkEmpty());
        return std::nullopt;
    }
    return root->second;
}

std::string zipListingDigest(const ArchiveInspector::Listing& listing) {
    std::vector<std::string> lines;
    lines.reserve(listing.entries.size());
    for (const auto& entry : listing.entries) {
        // Room for the eight digits of a 32-bit CRC and the terminator. An entry of 1200 bytes
        // with CRC 0x00001a2b gives the line "server/server.js|1200|1a2b". The order of the lines
        // and this format are part of the digest, so changing either changes the digest of an
        // unchanged archive.
        char hex[9] = "-";
        if (const auto crc = listing.crc(entry)) std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(*crc));
        lines.push_back(entry + "|" + std::to_string(listing.size(entry).value_or(0)) + "|" + hex);
    }
    return linesDigest(lines);
}

std::string firebaseZipName(const std::string& product, const std::string& version) {
    return product == "ui" ? "ui-v" + version : product + "-" + version;
}

std::string firebaseStartFile(const std::string& product) {
    return product == "ui" ? "server/server.js" : "pubsub-emulator/bin/cloud-pubsub-emulator";
}

LocalizedMessage zipProblems(const ArchiveInspector::Listing& listing) {
    // Meaningful only for a listing that isFullyInspected has refused; for a complete one the
    // empty problem list would wrongly read as encryption.
    if (listing.problems.empty()) return messages::archiveEncrypted();
    return joinedBySemicolons(listing.problems);
}

void checkFirebaseJar(Check& check) {
    checkListedDownload("META-INF/MANIFEST.MF", messages::firebaseNotJavaArchive(), messages::firebaseFactJarListed,
                        check);
}

void checkFirebaseZip(const std::string& product, Check& check) {
    const std::string start = firebaseStartFile(product);
    checkListedDownload(start, messages::firebaseNotEmulatorDownload(start), messages::firebaseFactZipListed, check);
}

void checkFirebaseProgram(const std::string& version, Check& check) {
    const auto identity = singleFileIdentity(check);
    if (!identity) return;
    // One execute bit, for owner, group or others, is enough. Without any, the file's contents are
    // not examined.
    if ((identity->mode & 0111) == 0 || !isMacProgram(check.unit.path)) {
        check.addBlocker(messages::firebaseNotMacProgram());
    }
    check.references.push_back({check.unit.path, identity, std::nullopt});
    check.facts.push_back(messages::firebaseFactProgram(version));
}

}  // namespace qm::CleanupRules
