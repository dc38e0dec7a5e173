/*
 * Pins the identifiers and JSON forms of cleanup candidates. One shared table pairs each kind with
 * its identifier string and its JSON text, and the tests run over it in both directions, so a
 * changed prefix or key shows up at once. The remaining tests cover the wrapper types for
 * identifiers, the errors for malformed input, and path access, equality and hashing of kinds.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/model/CandidateID.h"
#include "core/model/CandidateKind.h"
#include "core/model/ProviderID.h"
#include "core/model/RuleID.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;

struct KindRow {
    CandidateKind kind;
    std::string identifier;
    std::string json;
};

// The rows are built on the first call and live until the program ends, so the returned reference
// stays valid. A new kind needs a row here to be covered by the tests that loop over the table.
const std::vector<KindRow>& everyKind() {
    static const std::vector<KindRow> rows{
        {{CandidateKind::Path{"/Users/a/Library/Caches/x"}},
         "path:/Users/a/Library/Caches/x",
         R"({"path":{"_0":"\/Users\/a\/Library\/Caches\/x"}})"},
        {{CandidateKind::Path{""}}, "path:", R"({"path":{"_0":""}})"},
        {{CandidateKind::DockerContainer{"c1"}}, "docker.container:c1", R"({"dockerContainer":{"id":"c1"}})"},
        {{CandidateKind::DockerImage{"sha256:abc"}},
         "docker.image:sha256:abc",
         R"({"dockerImage":{"id":"sha256:abc"}})"},
        {{CandidateKind::DockerVolume{"data"}}, "docker.volume:data", R"({"dockerVolume":{"name":"data"}})"},
        {{CandidateKind::DockerBuildCache{"r9"}}, "docker.buildcache:r9", R"({"dockerBuildCache":{"id":"r9"}})"},
        {{CandidateKind::SimulatorDevice{"U-1"}}, "simulator.device:U-1", R"({"simulatorDevice":{"udid":"U-1"}})"},
        {{CandidateKind::SimulatorRuntime{"ios17"}},
         "simulator.runtime:ios17",
         R"({"simulatorRuntime":{"id":"ios17"}})"},
        {{CandidateKind::Information{"Spotlight index"}},
         "info:Spotlight index",
         R"({"information":{"_0":"Spotlight index"}})"},
    };
    return rows;
}

TEST(CandidateID, IsTheKindsPrefixFollowedByItsPayloadUnchanged) {
    for (const auto& row : everyKind()) {
        EXPECT_EQ(CandidateID::forKind(row.kind).rawValue, row.identifier);
    }
}

// The prefix alone must keep kinds apart when their payloads are equal.
TEST(CandidateID, KindsWithTheSamePayloadGetDifferentIdentifiers) {
    std::unordered_set<CandidateID> identifiers;
    for (const std::string payload : {"same", ""}) {
        const std::vector<CandidateKind> kinds{
            {CandidateKind::Path{payload}},
            {CandidateKind::DockerContainer{payload}},
            {CandidateKind::DockerImage{payload}},
            {CandidateKind::DockerVolume{payload}},
            {CandidateKind::DockerBuildCache{payload}},
            {CandidateKind::SimulatorDevice{payload}},
            {CandidateKind::SimulatorRuntime{payload}},
            {CandidateKind::Information{payload}},
        };
        for (const auto& kind : kinds) identifiers.insert(CandidateID::forKind(kind));
    }
    // Eight kinds times two payloads; any collision would leave fewer than 16 in the set.
    EXPECT_EQ(identifiers.size(), 16U);
}

// Slashes are written escaped, but plain ones are accepted when reading. A bare string is refused,
// unlike for the provider and rule identifiers below.
TEST(CandidateID, IsWrittenAsAnObjectAndReadOnlyFromOne) {
    const CandidateID id{"path:/tmp/a"};
    EXPECT_EQ(compactJson(id), R"({"rawValue":"path:\/tmp\/a"})");
    EXPECT_EQ(readJson<CandidateID>(R"({"rawValue": "path:/tmp/a"})"), id);
    EXPECT_EQ(readFailure<CandidateID>(R"("path:/tmp/a")").kind(), json::DecodingError::Kind::typeMismatch);
}

// The opposite of `CandidateID`: these are plain strings in JSON, and an object with `rawValue` is
// a type mismatch.
TEST(RawIdentifiers, AreWrittenAndReadAsBareStrings) {
    EXPECT_EQ(compactJson(ProviderID("browserCaches")), R"("browserCaches")");
    EXPECT_EQ(readJson<ProviderID>(R"("")"), ProviderID(""));
    EXPECT_EQ(readJson<RuleID>(R"("HS2")"), RuleID("HS2"));
    EXPECT_EQ(compactJson(RuleID("C1")), R"("C1")");
    EXPECT_EQ(readFailure<ProviderID>(R"({"rawValue": "docker"})").kind(), json::DecodingError::Kind::typeMismatch);
    EXPECT_EQ(ProviderID::spotlight.description(), "spotlight");
}

TEST(CandidateKind, WritesEachCaseUnderItsPayloadKeyAndReadsItBack) {
    for (const auto& row : everyKind()) {
        EXPECT_EQ(compactJson(row.kind), row.json);
        EXPECT_EQ(readJson<CandidateKind>(row.json), row.kind) << row.json;
    }
}

TEST(CandidateKind, ReadingNeedsExactlyOneKnownCaseAndItsPayload) {
    // An unknown key beside a known one is ignored, so only known cases count towards the one that
    // is required.
    EXPECT_EQ(readJson<CandidateKind>(R"({"path": {"_0": "/a"}, "somethingElse": {}})"),
              (CandidateKind{CandidateKind::Path{"/a"}}));
    // No key, only an unknown key, and two known keys: the first two leave zero known cases and
    // the last leaves two, so all three give the same error.
    for (const std::string text :
         {R"({})", R"({"folder": {"_0": "/a"}})", R"({"path": {"_0": "/a"}, "information": {"_0": "x"}})"}) {
        const auto error = readFailure<CandidateKind>(text);
        EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.") << text;
    }
    // Once the case is settled, its payload key must match too: a volume is read from `name`, so
    // `id` does not stand in for it.
    EXPECT_EQ(readFailure<CandidateKind>(R"({"dockerImage": {}})").kind(), json::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(readFailure<CandidateKind>(R"({"dockerVolume": {"id": "x"}})").kind(),
              json::DecodingError::Kind::keyNotFound);
}

TEST(CandidateKind, OnlyAPathKindHasAPathValue) {
    EXPECT_EQ((CandidateKind{CandidateKind::Path{"/tmp/x"}}).pathValue(), "/tmp/x");
    EXPECT_EQ((CandidateKind{CandidateKind::Information{"/tmp/x"}}).pathValue(), std::nullopt);
    EXPECT_EQ((CandidateKind{CandidateKind::DockerVolume{"/tmp/x"}}).pathValue(), std::nullopt);
    // Kept in a variable because the pointer refers into it. Comparing addresses shows that
    // `pathOrNull` gives the stored string itself and not a copy, so the pointer must not outlive
    // the kind.
    const CandidateKind path{CandidateKind::Path{"/tmp/x"}};
    EXPECT_EQ(path.pathOrNull(), &std::get<CandidateKind::Path>(path.value).path);
    EXPECT_EQ((CandidateKind{CandidateKind::Information{"/tmp/x"}}).pathOrNull(), nullptr);
}

// The same payload under another case is a different kind. Equal kinds must hash alike for use in
// hashed containers; that different kinds hash differently is not asserted, since collisions are
// allowed.
TEST(CandidateKind, EqualityAndHashFollowCaseAndPayload) {
    const CandidateKind image{CandidateKind::DockerImage{"abc"}};
    const CandidateKind container{CandidateKind::DockerContainer{"abc"}};
    EXPECT_NE(image, container);
    EXPECT_EQ(image, (CandidateKind{CandidateKind::DockerImage{"abc"}}));
    EXPECT_EQ(std::hash<CandidateKind>{}(image),
              std::hash<CandidateKind>{}(CandidateKind{CandidateKind::DockerImage{"abc"}}));
}

}  // namespace
}  // namespace qm
