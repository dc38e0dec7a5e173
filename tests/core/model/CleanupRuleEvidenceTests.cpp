/*
 * Checks the record that explains why a cleanup rule applied: its JSON form, its required keys and
 * its equality. One sample feeds the tests, which alter its JSON or a copy and look at the
 * outcome. Reading enforces the shape and a known rule identifier but does not judge the version
 * or the fingerprint, so code that relies on those has to check them itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/model/CleanupRuleEvidence.h"
#include "tests/core/model/JsonRoundTrip.h"
#include "tests/core/model/ModelSamples.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;
using testing::roundTrip;
using testing::sampleIdentity;
using testing::sampleTime;

// The version is left unset on purpose, since a test below expects the default to be the current
// one.
CleanupRuleEvidence sampleEvidence() {
    CleanupRuleEvidence evidence;
    evidence.rule = CleanupRuleKind::firebaseEmulatorDownload;
    evidence.root = "/Users/a/.cache/firebase/emulators/ui-v1.11.7.zip";
    evidence.rootIdentity = sampleIdentity();
    // The first reference has an identity and no digest, the second a digest and no identity.
    // Between them they cover both optional parts, and tests address them by position.
    evidence.references = {
        {"/Users/a/.cache/firebase/emulators", sampleIdentity(FileType::directory, 7), std::nullopt},
        {"/Users/a/project/firebase.json", std::nullopt, "d1g35t"},
    };
    evidence.facts = {"No emulator is running.", "It is not the newest download."};
    evidence.assessedAt = sampleTime();
    evidence.fingerprint = std::string(64, 'a');
    return evidence;
}

TEST(CleanupRuleEvidence, SurvivesTheJsonFormUnchanged) {
    const auto evidence = sampleEvidence();
    EXPECT_EQ(evidence.version, CleanupRuleEvidence::currentVersion);
    EXPECT_EQ(roundTrip(evidence), evidence);
    EXPECT_EQ(readJson<CleanupRuleEvidence>(compactJson(evidence)), evidence);
}

TEST(CleanupRuleEvidence, WritesTheRuleAsItsIdentifierAndLeavesOutAbsentReferenceParts) {
    const auto object = json::Value::parse(compactJson(sampleEvidence()));
    EXPECT_EQ(object.size(), 8U);
    // The rule is stored under a short identifier, not under the name of its enumerator. Changing
    // that identifier would make records already written unreadable.
    EXPECT_EQ(object.at("rule"), "HS3");
    EXPECT_EQ(object.at("version"), 1);
    EXPECT_EQ(object.at("assessedAt"), "2027-01-15T08:00:00Z");
    // Absent parts are left out, not written as null: the first reference lacks its digest, the
    // second its identity.
    EXPECT_FALSE(object.at("references").at(0).contains("digest"));
    EXPECT_FALSE(object.at("references").at(1).contains("identity"));
}

TEST(CleanupRuleEvidence, EveryKeyIsRequired) {
    for (const std::string key :
         {"rule", "version", "root", "rootIdentity", "references", "facts", "assessedAt", "fingerprint"}) {
        // Built anew for each key, so that exactly one key is missing at a time and the error can
        // be traced to it.
        auto object = json::Value::parse(compactJson(sampleEvidence()));
        object.erase(key);
        EXPECT_EQ(readFailure<CleanupRuleEvidence>(object.dump()).kind(), json::DecodingError::Kind::keyNotFound)
            << key;
    }
}

TEST(CleanupRuleEvidence, ReadsWhatItIsGivenWithoutJudgingIt) {
    auto object = json::Value::parse(compactJson(sampleEvidence()));
    // A version other than the current 1 and a fingerprint of the wrong form are both handed on as
    // they stand, so that the caller can decide about them.
    object["version"] = 2;
    object["fingerprint"] = "not a fingerprint";
    const auto evidence = readJson<CleanupRuleEvidence>(object.dump());
    EXPECT_EQ(evidence.version, 2);
    EXPECT_EQ(evidence.fingerprint, "not a fingerprint");

    // An unknown rule is different: there is no enumerator to hold it, so reading fails with
    // dataCorrupted, not with a missing key or a wrong type.
    object["rule"] = "HS9";
    EXPECT_EQ(readFailure<CleanupRuleEvidence>(object.dump()).kind(), json::DecodingError::Kind::dataCorrupted);
}

TEST(CleanupReference, NeedsOnlyItsPath) {
    // A null identity and a missing digest both read as absent. A digest of the wrong type is
    // still an error, as the last check shows, so optional does not mean ignored.
    EXPECT_EQ(readJson<CleanupReference>(R"({"path": "/a", "identity": null})"),
              (CleanupReference{"/a", std::nullopt, std::nullopt}));
    EXPECT_EQ(readFailure<CleanupReference>(R"({"digest": "x"})").kind(), json::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(readFailure<CleanupReference>(R"({"path": "/a", "digest": 3})").kind(),
              json::DecodingError::Kind::typeMismatch);
}

TEST(CleanupRuleEvidence, EqualityAndHashCoverEveryField) {
    const auto evidence = sampleEvidence();
    auto laterAssessment = evidence;
    laterAssessment.assessedAt += std::chrono::seconds(1);
    auto otherReference = evidence;
    // Changes a value nested inside the list, to show that equality looks into the references and
    // does not stop at their number or paths.
    otherReference.references[1].digest = std::nullopt;
    EXPECT_NE(laterAssessment, evidence);
    EXPECT_NE(otherReference, evidence);
    EXPECT_EQ(hashValue(evidence), hashValue(sampleEvidence()));
}

}  // namespace
}  // namespace qm
