/*
 * Checks how the evidence of a rule's checks is recorded, fingerprinted and later validated.
 * makeEvidence sorts the references and stores a SHA-256 over a fixed text of rule, version, root,
 * root identity and references; validate compares that record with the unit and the object now on
 * disk. The tests work from one sample record, altering copies of it to show which facts the
 * fingerprint covers and which refusal comes first. The expected text is spelled out here, so a
 * change to its format breaks these tests.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/base/Sha256.h"
#include "core/rules/RuleEvidence.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using namespace CleanupRules;
using testing::compactJson;
using testing::readJson;

// Stands for the unit's root. Size and time are set although a folder's fingerprint text leaves
// them out, so tests can change them and expect no effect.
FileIdentity folderIdentity() {
    FileIdentity identity;
    identity.device = 0x1'0000'0005;  // wider than 32 bits, as Linux devices may be
    identity.inode = 42;
    identity.fileType = FileType::directory;
    identity.size = 4096;
    identity.modificationTime = 1'700'000'000.25;
    return identity;
}

// The negative device shows that the number is written signed, as "-3".
FileIdentity fileIdentity() {
    FileIdentity identity;
    identity.device = -3;
    identity.inode = 7;
    identity.fileType = FileType::regular;
    identity.size = 1234;
    identity.modificationTime = 1'700'000'000;
    return identity;
}

// sample() records evidence for this same kind and path, which validate requires to match the unit
// it is given.
const CleanupUnit unitOfHS1{CleanupRuleKind::nodeDownload,
                            "/Users/a/.nvm/.cache/src/node-v20.11.1",
                            {CleanupUnit::NodeSource{"node-v20.11.1", "20.11.1"}}};

// The references are given out of order, with "/b" twice and "/a" without identity or digest, to
// exercise sorting, ties and absent values. After sorting, index 0 is "/a", index 1 is "/b" with
// "d1" and index 2 is "/b" with "d0"; the tests below rely on those positions.
CleanupRuleEvidence sample() {
    return makeEvidence(CleanupRuleKind::nodeDownload, unitOfHS1.path, folderIdentity(),
                        {{"/b", fileIdentity(), "d1"}, {"/a", std::nullopt, std::nullopt}, {"/b", std::nullopt, "d0"}},
                        {"A fact."}, Timestamp(std::chrono::seconds(1'700'000'500)));
}

// Hashes the expected text independently of makeFingerprint, so the tests pin the text itself and
// not just its repeatability.
std::string sha256Hex(const std::string& text) {
    Sha256 hasher;
    hasher.update(text.data(), text.size());
    return Sha256::hex(hasher.finish());
}

TEST(RuleEvidence, IdentityTextsAreDeviceInodeAndForFilesTypeSizeAndTime) {
    // 0x1'0000'0005 is 4294967301; cut to 32 bits it would read 5.
    EXPECT_EQ(fingerprintText(folderIdentity()), "4294967301:42:d");
    // A whole number of seconds still gets ".0", and 0.1 below is written in its short form;
    // another number format would change the stored fingerprints.
    EXPECT_EQ(fingerprintText(fileIdentity()), "-3:7:regular:1234:1700000000.0");
    FileIdentity link = fileIdentity();
    link.fileType = FileType::symlink;
    link.modificationTime = 0.1;
    EXPECT_EQ(fingerprintText(link), "-3:7:symlink:1234:0.1");
}

TEST(RuleEvidence, FingerprintCoversTheLinesInPathOrder) {
    const auto evidence = sample();
    EXPECT_EQ(evidence.version, 1);
    ASSERT_EQ(evidence.references.size(), 3u);
    EXPECT_EQ(evidence.references[0].path, "/a");
    EXPECT_EQ(evidence.references[1].digest, "d1");  // equal paths keep their given order
    EXPECT_EQ(evidence.references[2].digest, "d0");
    // Lines are joined by newlines with none at the end. A reference without an identity reads
    // "absent", and one without a digest ends in an empty field, as in "ref=/a|absent|".
    EXPECT_EQ(evidence.fingerprint,
              sha256Hex("rule=HS1\nversion=1\nroot=/Users/a/.nvm/.cache/src/node-v20.11.1\nidentity=4294967301:42:d\n"
                        "ref=/a|absent|\nref=/b|-3:7:regular:1234:1700000000.0|d1\nref=/b|absent|d0"));
    // Without references the text stops after the identity line, and being a file, the root has
    // its size and time in it.
    const auto bare = makeEvidence(CleanupRuleKind::firebaseEmulatorDownload, "/r", fileIdentity(), {}, {}, {});
    EXPECT_EQ(bare.fingerprint, sha256Hex("rule=HS3\nversion=1\nroot=/r\nidentity=-3:7:regular:1234:1700000000.0"));
    EXPECT_EQ(bare.fingerprint.size(), 64u);
    EXPECT_EQ(bare.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(RuleEvidence, FingerprintIsStableAndChangesWithEachFingerprintedFactOnly) {
    const auto base = sample();
    EXPECT_EQ(sample().fingerprint, base.fingerprint);
    // The fingerprint can be recomputed from a finished record, which is how an altered record is
    // told from an intact one.
    EXPECT_EQ(makeFingerprint(base), base.fingerprint);

    using Change = std::function<void(CleanupRuleEvidence&)>;
    // Each change touches one fact. The size and time rows dereference the identity at index 1,
    // the sorted reference that has one.
    const std::vector<std::pair<std::string, Change>> changing{
        {"rule", [](auto& e) { e.rule = CleanupRuleKind::seleniumDownload; }},
        {"version", [](auto& e) { e.version = 2; }},
        {"root", [](auto& e) { e.root += "x"; }},
        {"root device", [](auto& e) { e.rootIdentity.device += 1; }},
        {"root inode", [](auto& e) { e.rootIdentity.inode += 1; }},
        {"root type", [](auto& e) { e.rootIdentity.fileType = FileType::regular; }},
        {"reference path", [](auto& e) { e.references[0].path = "/c"; }},
        {"reference identity", [](auto& e) { e.references[0].identity = fileIdentity(); }},
        {"reference size", [](auto& e) { e.references[1].identity->size += 1; }},
        {"reference time", [](auto& e) { e.references[1].identity->modificationTime += 0.5; }},
        {"reference digest", [](auto& e) { e.references[1].digest = "d2"; }},
        {"reference dropped", [](auto& e) { e.references.pop_back(); }},
    };
    for (const auto& [name, change] : changing) {
        // Starts again from the base, so that changes do not pile up and hide one another.
        auto changed = base;
        change(changed);
        EXPECT_NE(makeFingerprint(changed), base.fingerprint) << name;
    }
    // These facts may differ without making the record invalid. In "stored order", swapping "/a"
    // with the first "/b" has no effect because the references are sorted by path again before
    // hashing.
    const std::vector<std::pair<std::string, Change>> unchanging{
        {"facts", [](auto& e) { e.facts = {"Another fact."}; }},
        {"assessment time", [](auto& e) { e.assessedAt += std::chrono::hours(1); }},
        {"folder size", [](auto& e) { e.rootIdentity.size += 1; }},
        {"folder time", [](auto& e) { e.rootIdentity.modificationTime += 1; }},
        {"allocated", [](auto& e) { e.rootIdentity.allocated += 1; }},
        {"link count", [](auto& e) { e.rootIdentity.linkCount += 1; }},
        {"flags", [](auto& e) { e.rootIdentity.flags = 1; }},
        {"owner", [](auto& e) { e.rootIdentity.uid += 1; }},
        {"mode", [](auto& e) { e.rootIdentity.mode = 0700; }},
        {"reference owner", [](auto& e) { e.references[1].identity->uid += 1; }},
        {"stored order", [](auto& e) { std::swap(e.references[0], e.references[1]); }},
    };
    for (const auto& [name, change] : unchanging) {
        auto changed = base;
        change(changed);
        EXPECT_EQ(makeFingerprint(changed), base.fingerprint) << name;
        EXPECT_EQ(validate(changed, unitOfHS1, folderIdentity()), std::nullopt) << name;
    }
}

// Where a case breaks two conditions at once, the expected text shows which one is tested first:
// missing record, version, rule or location, fingerprint, then the object's identity.
TEST(RuleEvidence, ValidationRefusesInItsOrder) {
    const auto evidence = sample();
    const auto text = [&](std::optional<CleanupRuleEvidence> given, const CleanupUnit& unit,
                          std::optional<FileIdentity> identity) -> std::string {
        const auto refusal = validate(given, unit, identity);
        return refusal ? refusal->english.str() : "holds";
    };
    EXPECT_EQ(text(evidence, unitOfHS1, folderIdentity()), "holds");
    EXPECT_EQ(text(std::nullopt, unitOfHS1, folderIdentity()),
              "The checks its rule requires were not recorded. Rescan to review it.");
    auto otherVersion = evidence;
    // The version is part of the fingerprint, so this record also fails as altered; the version
    // message must win, since it tells the user to rescan.
    otherVersion.version = 2;
    EXPECT_EQ(text(otherVersion, unitOfHS1, folderIdentity()),
              "Its checks were recorded by another version of the rule. Rescan to review it.");
    CleanupUnit otherKind = unitOfHS1;
    otherKind.kind = CleanupRuleKind::firebaseEmulatorDownload;
    EXPECT_EQ(text(evidence, otherKind, folderIdentity()), "Its recorded checks are for another rule or location.");
    CleanupUnit otherPath = unitOfHS1;
    otherPath.path += "0";
    EXPECT_EQ(text(evidence, otherPath, folderIdentity()), "Its recorded checks are for another rule or location.");
    auto altered = evidence;
    // Inode 43 disagrees with both the stored fingerprint and the folder's inode 42, and the
    // altered record is reported first.
    altered.rootIdentity.inode = 43;
    EXPECT_EQ(text(altered, unitOfHS1, folderIdentity()), "Its recorded checks were altered.");
    FileIdentity otherFolder = folderIdentity();
    otherFolder.inode = 43;
    EXPECT_EQ(text(evidence, unitOfHS1, otherFolder), "It is not the object its rule checked. Rescan to review it.");
    EXPECT_EQ(text(evidence, unitOfHS1, std::nullopt), "It is not the object its rule checked. Rescan to review it.");
    // A folder's size and time change when entries come and go, so they do not make it another
    // object.
    FileIdentity grown = folderIdentity();
    grown.size += 10;
    grown.modificationTime += 10;
    EXPECT_EQ(text(evidence, unitOfHS1, grown), "holds");
}

// Unlike a folder, a file is held to its size and time, since either can reveal changed content
// under the same inode.
TEST(RuleEvidence, FileRootsAreRefusedWhenSizeOrTimeDiffer) {
    const CleanupUnit firebaseZip{CleanupRuleKind::firebaseEmulatorDownload,
                                  "/Users/a/.cache/firebase/emulators/ui-v1.1.1.zip",
                                  {CleanupUnit::FirebaseZip{"ui", "1.1.1"}}};
    const auto evidence = makeEvidence(firebaseZip.kind, firebaseZip.path, fileIdentity(), {}, {}, {});
    EXPECT_EQ(validate(evidence, firebaseZip, fileIdentity()), std::nullopt);
    FileIdentity bigger = fileIdentity();
    bigger.size += 1;
    FileIdentity newer = fileIdentity();
    // A double near 1.7 billion has steps of about 0.0000002, so a millisecond is not lost in
    // rounding.
    newer.modificationTime += 0.001;
    EXPECT_TRUE(validate(evidence, firebaseZip, bigger).has_value());
    EXPECT_TRUE(validate(evidence, firebaseZip, newer).has_value());
}

// Equality covers fields outside the fingerprint too, such as the root's time of .25 seconds;
// validation then shows that the fingerprint still matches after the round trip.
TEST(RuleEvidence, SurvivesTheJsonFormAndStillValidates) {
    const auto evidence = sample();
    const auto back = readJson<CleanupRuleEvidence>(compactJson(evidence));
    EXPECT_EQ(back, evidence);
    EXPECT_EQ(validate(back, unitOfHS1, folderIdentity()), std::nullopt);
}

}  // namespace
}  // namespace qm
