#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupReference.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/model/FileIdentity.h"
#include "core/rules/CleanupUnit.h"

// Building, fingerprinting and validating what a cleanup rule recorded about a unit.
namespace qm::CleanupRules {

// The identity text fingerprints use: a folder as "device:inode:d"; anything else as
// "device:inode:type:size:mtime" with the modification time as the shortest decimal that reads
// back to the same double, always with a fractional part ("12.0"). Device in full (signed 64-bit).
std::string fingerprintText(const FileIdentity& identity);

// The lower-case hexadecimal SHA-256 of the lines joined by line feeds (none after the last).
std::string linesDigest(const std::vector<std::string>& lines);

// Evidence of version 1 with the references sorted by path (stably) and the fingerprint computed.
CleanupRuleEvidence makeEvidence(CleanupRuleKind rule, std::string root, FileIdentity rootIdentity,
                                 std::vector<CleanupReference> references, std::vector<std::string> facts,
                                 Timestamp assessedAt);

// SHA-256, in lower-case hexadecimal, of the lines "rule=", "version=", "root=", "identity=" and
// one "ref=path|identity-or-absent|digest" per reference in path order, joined by line feeds.
// Facts and the assessment time take no part.
std::string makeFingerprint(const CleanupRuleEvidence& evidence);

// None when the evidence still holds for the unit about to be removed and the identity the caller
// now holds; otherwise the message that refuses the removal (not recorded, another version, another
// rule or location, altered, another object, checked in that order). Reads no files.
std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence, const CleanupUnit& unit,
                                         const std::optional<FileIdentity>& identity);

}  // namespace qm::CleanupRules
