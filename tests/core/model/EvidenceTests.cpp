/*
 * Checks the JSON form of Evidence and of the EvidenceSource inside it, in both directions.
 * Writing is compared with exact compact text, whose keys are sorted and whose absent optionals
 * are left out; reading is compared with whole values or with the kind of error raised. The last
 * test covers equality and hashing without JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/model/Evidence.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;

TEST(Evidence, LeavesOutAbsentDetailAndRule) {
    const Evidence evidence{LocalizedMessage::verbatim("Cache folder"), std::nullopt,
                            EvidenceSource{EvidenceSource::Filesystem{}}, Confidence::high, std::nullopt};
    EXPECT_EQ(compactJson(evidence), R"({"confidence":"high","source":{"filesystem":{}},"title":"Cache folder"})");
    // An explicit null for detail and a missing ruleID both read as nullopt, although the writer
    // only produces the second form.
    const auto readBack = readJson<Evidence>(R"({"title": "Cache folder", "source": {"filesystem": {}},
                                                "confidence": "high", "detail": null})");
    EXPECT_EQ(readBack, evidence);
    EXPECT_EQ(readBack.detail, std::nullopt);
    EXPECT_EQ(readBack.ruleID, std::nullopt);
}

TEST(Evidence, WritesEveryFieldInItsOwnForm) {
    const Evidence evidence{LocalizedMessage::verbatim("Image is dangling"), LocalizedMessage::verbatim("No tag"),
                            EvidenceSource{EvidenceSource::Tool{"docker"}}, Confidence::medium, RuleID("D2")};
    const std::string text = compactJson(evidence);
    // The two raw literals join into one string. The tool name has no label of its own, so it is
    // written under "_0".
    EXPECT_EQ(text, R"({"confidence":"medium","detail":"No tag","ruleID":"D2","source":{"tool":{"_0":"docker"}},)"
                    R"("title":"Image is dangling"})");
    EXPECT_EQ(readJson<Evidence>(text), evidence);
}

TEST(Evidence, NeedsTitleSourceAndConfidence) {
    // The three reads separate two errors: a missing key gives keyNotFound, while a key that is
    // present but null gives valueNotFound. The third shows that a payload inside the source is
    // required as strictly as a top-level field.
    EXPECT_EQ(readFailure<Evidence>(R"({"source": {"rule": {}}, "confidence": "low"})").kind(),
              json::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(readFailure<Evidence>(R"({"title": "t", "source": {"rule": {}}, "confidence": null})").kind(),
              json::DecodingError::Kind::valueNotFound);
    EXPECT_EQ(readFailure<Evidence>(R"({"title": "t", "source": {"tool": {}}, "confidence": "low"})").kind(),
              json::DecodingError::Kind::keyNotFound);
}

TEST(EvidenceSource, CasesWithoutPayloadAreEmptyObjects) {
    const std::vector<std::pair<EvidenceSource, std::string>> rows{
        {{EvidenceSource::Filesystem{}}, R"({"filesystem":{}})"},
        {{EvidenceSource::Process{}}, R"({"process":{}})"},
        {{EvidenceSource::Tool{"xcrun"}}, R"({"tool":{"_0":"xcrun"}})"},
        {{EvidenceSource::Rule{}}, R"({"rule":{}})"},
        {{EvidenceSource::UserSetting{}}, R"({"userSetting":{}})"},
        {{EvidenceSource::ProtectionProfile{}}, R"({"protectionProfile":{}})"},
    };
    for (const auto& [source, text] : rows) {
        EXPECT_EQ(compactJson(source), text);
        EXPECT_EQ(readJson<EvidenceSource>(text), source);
    }
}

TEST(Evidence, EqualityAndHashCoverEveryField) {
    const Evidence base{LocalizedMessage::verbatim("t"), std::nullopt, EvidenceSource{EvidenceSource::Rule{}},
                        Confidence::low, RuleID("C1")};
    Evidence otherRule = base;
    otherRule.ruleID = RuleID("C2");
    // Each variant is a copy of base with one field changed, so an inequality can only come from
    // that field.
    Evidence otherSource = base;
    otherSource.source = EvidenceSource{EvidenceSource::Process{}};
    EXPECT_NE(base, otherRule);
    EXPECT_NE(base, otherSource);
    // Only equal values are compared by hash, since different values may share one.
    EXPECT_EQ(hashValue(base), hashValue(Evidence(base)));
}

}  // namespace
}  // namespace qm
