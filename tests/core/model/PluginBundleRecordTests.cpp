/*
 * Pins the JSON form of the plug-in bundle records, along with their equality, hashes and labels.
 * The helpers build one complete sample of each part, and the tests alter copies of it. To show
 * that a key is required, a test writes the sample, parses the text into a json::Value, erases the
 * key and reads the dumped result. Expected strings are spelled out where the exact text matters;
 * elsewhere a round trip must return an equal value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/catalog/L.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/PluginBundleSummary.h"
#include "tests/core/model/JsonRoundTrip.h"
#include "tests/core/model/ModelSamples.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;
using testing::roundTrip;
using testing::sampleIdentity;

// The outer braces fill the variant member value with its Known alternative. The set brings its
// own order and drops duplicates, so callers may list architectures in any order.
BinaryArchitectures known(BinaryArchitectureSet architectures) {
    return {BinaryArchitectures::Known{std::move(architectures)}};
}

// Filled by position, with the executable fifth, so reordering the members of PluginBundleInfo
// would silently move these texts to other fields.
PluginBundleInfo fullInfo() { return {"com.vendor.synth", "Synth", "2.1", "2100", "Synth", "BNDL", 3}; }

PluginBundleEvidence sampleBundleEvidence() {
    PluginBundleEvidence evidence;
    evidence.format = PluginFormat::au;
    evidence.scope = PluginRootScope::system;
    evidence.root = "/Library/Audio/Plug-Ins/Components";
    evidence.bundle = "/Library/Audio/Plug-Ins/Components/Synth.component";
    // Inodes 1, 2 and 3 keep the three identities apart, so a codec that swapped two of them would
    // fail the round trip.
    evidence.bundleIdentity = sampleIdentity(FileType::directory, 1);
    evidence.info = fullInfo();
    evidence.infoIdentity = sampleIdentity(FileType::regular, 2);
    evidence.executableIdentity = sampleIdentity(FileType::regular, 3);
    evidence.architectures = known({BinaryArchitecture::x86_64, BinaryArchitecture::arm64});
    // Whole seconds, because a fraction might not survive the date form and would make the round
    // trip unequal.
    evidence.assessedAt = testing::sampleTime();
    evidence.fingerprint = std::string(64, '0');
    return evidence;
}

TEST(PluginBundleInfo, NeedsOnlyItsExecutable) {
    const PluginBundleInfo bare{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                "Synth",      std::nullopt, std::nullopt};
    EXPECT_EQ(compactJson(bare), R"({"executable":"Synth"})");
    // An explicit null reads the same as a missing key, whereas a missing executable is an error
    // of kind keyNotFound.
    EXPECT_EQ(readJson<PluginBundleInfo>(R"({"executable": "Synth", "name": null})"), bare);
    EXPECT_EQ(readFailure<PluginBundleInfo>(R"({"name": "Synth"})").kind(), json::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(readJson<PluginBundleInfo>(compactJson(fullInfo())), fullInfo());
}

TEST(PluginBundleInfo, VersionTextPrefersTheShortVersion) {
    struct Row {
        std::optional<std::string> shortVersion;
        std::optional<std::string> version;
        std::optional<std::string> expected;
    };
    // When both texts are present and differ, the full version follows in parentheses, as in 2.1
    // (2100). Equal texts are shown once, a single one stands alone, and with neither there is no
    // text at all.
    const std::vector<Row> rows{
        {"2.1", "2100", "2.1 (2100)"},
        {"2.1", "2.1", "2.1"},
        {"2.1", std::nullopt, "2.1"},
        {std::nullopt, "2100", "2100"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        PluginBundleInfo info = fullInfo();
        info.shortVersion = row.shortVersion;
        info.version = row.version;
        EXPECT_EQ(info.versionText(), row.expected);
    }
}

TEST(BinaryArchitectures, AreWrittenAsKnownOrUnknown) {
    // Passed as x86_64, arm64 but written as arm64, x86_64: the array follows the order of the
    // set, which keeps the text the same however the value was built.
    EXPECT_EQ(compactJson(known({BinaryArchitecture::x86_64, BinaryArchitecture::arm64})),
              R"({"known":{"_0":["arm64","x86_64"]}})");
    const BinaryArchitectures unknown{BinaryArchitectures::Unknown{L::plugins::architectureUnknown()}};
    EXPECT_EQ(compactJson(unknown), R"({"unknown":{"_0":"Unknown"}})");
    // The repeated x86_64 collapses on reading, so the list need be neither sorted nor free of
    // duplicates.
    EXPECT_EQ(readJson<BinaryArchitectures>(R"({"known": {"_0": ["x86_64", "arm64", "x86_64"]}})"),
              known({BinaryArchitecture::arm64, BinaryArchitecture::x86_64}));
    // Both keys are known and well formed, so it is their number that fails the read. The next
    // check shows that the names are case-sensitive.
    EXPECT_EQ(readFailure<BinaryArchitectures>(R"({"known": {"_0": []}, "unknown": {"_0": "x"}})").description(),
              "Invalid number of keys found, expected one.");
    EXPECT_ANY_THROW(readJson<BinaryArchitectures>(R"({"known": {"_0": ["ARM64"]}})"));
}

TEST(BinaryArchitectures, AreOrderedAndLabelledByTheirText) {
    const auto all = known({BinaryArchitecture::x86_64, BinaryArchitecture::other, BinaryArchitecture::arm64});
    const auto& set = std::get<BinaryArchitectures::Known>(all.value).architectures;
    // The order is alphabetical by written name, arm64, other, x86_64, and the joined label below
    // lists its parts in the same order. The extra parentheses keep the macro from splitting the
    // braces at their commas.
    EXPECT_EQ(std::vector(set.begin(), set.end()),
              (std::vector{BinaryArchitecture::arm64, BinaryArchitecture::other, BinaryArchitecture::x86_64}));
    EXPECT_EQ(all.label().english, "Apple silicon + other + Intel");
    EXPECT_EQ(all.label().key, LocalizedMessage::joinedKey);
    EXPECT_EQ(known({BinaryArchitecture::x86_64}).label(), L::plugins::architectureIntel());
    // An empty set gets a message of its own, distinct from Unknown.
    EXPECT_EQ(known({}).label(), LocalizedMessage("plugins.architecture.none", "No processor named", {}));
    // The label is the fixed text Unknown; the stored reason, Too short., does not appear in it.
    EXPECT_EQ((BinaryArchitectures{BinaryArchitectures::Unknown{LocalizedMessage::verbatim("Too short.")}}).label(),
              LocalizedMessage("plugins.architecture.unknown", "Unknown", {}));
}

TEST(PluginBundleEvidence, SurvivesTheJsonFormUnchanged) {
    const auto evidence = sampleBundleEvidence();
    EXPECT_EQ(evidence.version, PluginBundleEvidence::currentVersion);
    EXPECT_EQ(roundTrip(evidence), evidence);
    const auto object = json::Value::parse(compactJson(evidence));
    // The same twelve keys are listed by hand in the next test, so a new field has to be added in
    // both places.
    EXPECT_EQ(object.size(), 12U);
    EXPECT_EQ(object.at("format"), "au");
    EXPECT_EQ(object.at("scope"), "system");
}

TEST(PluginBundleEvidence, EveryKeyIsRequiredButAnyVersionReads) {
    const std::vector<std::string> keys{"version",       "format",       "scope",
                                        "root",          "bundle",       "bundleIdentity",
                                        "info",          "infoIdentity", "executableIdentity",
                                        "architectures", "assessedAt",   "fingerprint"};
    for (const auto& key : keys) {
        // Starts from a full object on each pass, so exactly one key is missing at a time.
        auto object = json::Value::parse(compactJson(sampleBundleEvidence()));
        object.erase(key);
        EXPECT_EQ(readFailure<PluginBundleEvidence>(object.dump()).kind(), json::DecodingError::Kind::keyNotFound)
            << key;
    }
    auto object = json::Value::parse(compactJson(sampleBundleEvidence()));
    // The number comes back as stored and reading does not refuse it, so code that depends on the
    // version has to compare it itself.
    object["version"] = 2;
    EXPECT_EQ(readJson<PluginBundleEvidence>(object.dump()).version, 2);
}

TEST(PluginBundleEvidence, EqualityCoversTheTimeAndEveryIdentityField) {
    const auto evidence = sampleBundleEvidence();
    auto later = evidence;
    later.assessedAt += std::chrono::seconds(1);
    auto otherGroup = evidence;
    // A difference of one in a single field of a nested identity is enough to make two pieces of
    // evidence unequal.
    otherGroup.executableIdentity.gid += 1;
    EXPECT_NE(later, evidence);
    EXPECT_NE(otherGroup, evidence);
    // Two samples built separately must hash alike. Nothing is asserted about the hashes of
    // unequal values, which may collide.
    EXPECT_EQ(hashValue(evidence), hashValue(sampleBundleEvidence()));
}

TEST(PluginBundleSummary, LeavesOutAbsentInfo) {
    const PluginBundleSummary summary{
        PluginFormat::vst3, PluginRootScope::user, "/Users/a/Library/Audio/Plug-Ins/VST3", std::nullopt,
        BinaryArchitectures{
            BinaryArchitectures::Unknown{LocalizedMessage::verbatim("Its program could not be read.")}}};
    // The absent info leaves no key behind, not even a null. Keys are sorted and slashes are
    // escaped.
    EXPECT_EQ(compactJson(summary),
              R"({"architectures":{"unknown":{"_0":"Its program could not be read."}},"format":"vst3",)"
              R"("root":"\/Users\/a\/Library\/Audio\/Plug-Ins\/VST3","scope":"user"})");
    EXPECT_EQ(roundTrip(summary), summary);

    auto withInfo = summary;
    withInfo.info = fullInfo();
    EXPECT_EQ(roundTrip(withInfo), withInfo);
    EXPECT_NE(withInfo, summary);
    // info is left out of this list because it is the optional one. The check asks for a failure
    // without fixing its kind.
    for (const std::string key : {"format", "scope", "root", "architectures"}) {
        auto object = json::Value::parse(compactJson(summary));
        object.erase(key);
        EXPECT_ANY_THROW(readJson<PluginBundleSummary>(object.dump())) << key;
    }
}

}  // namespace
}  // namespace qm
