/*
 * Covers the records that describe what is protected and why: categories, matchers, rules,
 * profiles, decisions and exclusions. Most tests send a value through JSON and compare the result,
 * or read hand-written text to fix which keys may be missing and which names are known. Some
 * fields fall back to a default when absent, but an unknown name in them is still an error.
 * Messages are written as their English text alone, which limits which values can come back equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/model/AllCases.h"
#include "core/model/Exclusion.h"
#include "core/model/Json.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProtectionDecision.h"
#include "core/model/ProtectionProfile.h"
#include "core/model/ProtectionRule.h"
#include "core/model/RuleContext.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::readJson;
using testing::roundTrip;

// The two switches and the context are set to the opposite of what a missing key would give
// (false, true and everywhere), so a field lost on the way through JSON makes the rule unequal.
ProtectionRule sampleRule() {
    return ProtectionRule{.id = "MP-1",
                          .category = ProtectionCategory::audioPlugins,
                          .matcher = {ProtectionMatcher::FileExtension{{"vst3", "component"}}},
                          .reason = LocalizedMessage::verbatim("Plug-in bundles are kept."),
                          .isUserDefined = true,
                          .isEnabled = false,
                          .context = RuleContext::vendorNames};
}

TEST(ProtectionCategoryTest, CasesTitlesAndRawValues) {
    const auto cases = allCases<ProtectionCategory>();
    // ASSERT ends the test on a wrong count, so front and back are not called on an empty list.
    // Together the three checks pin the number of cases and both ends of their order.
    ASSERT_EQ(cases.size(), 11u);
    EXPECT_EQ(cases.front(), ProtectionCategory::musicProduction);
    EXPECT_EQ(cases.back(), ProtectionCategory::explicitFile);
    for (const auto category : cases) {
        const auto raw = std::string(json::rawValue(category));
        // The catalog key is a fixed prefix plus the raw value, so renaming a raw value means
        // renaming its catalog entry as well as breaking stored JSON.
        EXPECT_EQ(title(category).key, "core.model.protectionCategory." + raw);
        EXPECT_TRUE(title(category).arguments().empty());
        EXPECT_EQ(json::fromRawValue<ProtectionCategory>(raw), category);
    }
    EXPECT_EQ(title(ProtectionCategory::userExclusion).english, "Always keep (your choice)");
    EXPECT_EQ(title(ProtectionCategory::system).english, "macOS system data");
    // Raw values are case-sensitive. The lookup answers a wrong spelling with an empty result,
    // while reading the same text as JSON throws.
    EXPECT_FALSE(json::fromRawValue<ProtectionCategory>("musicproduction"));
    EXPECT_FALSE(json::fromRawValue<RuleContext>("Everywhere"));
    EXPECT_THROW(readJson<ProtectionCategory>(R"("musicproduction")"), json::DecodingError);
    EXPECT_EQ(readJson<RuleContext>(R"("credentialNames")"), RuleContext::credentialNames);
}

TEST(ProtectionMatcherTest, ReadsExactlyOneKnownCase) {
    EXPECT_EQ(readJson<ProtectionMatcher>(R"({"glob":{"_0":"~/Music/**"}})"),
              ProtectionMatcher{ProtectionMatcher::Glob{"~/Music/**"}});
    // An unknown key beside a known one is ignored; only known keys count towards the one that is
    // required.
    EXPECT_EQ(readJson<ProtectionMatcher>(R"({"glob":{"_0":"*.als"},"colour":{}})"),
              ProtectionMatcher{ProtectionMatcher::Glob{"*.als"}});
    // Two known keys, no key, and an unknown key alone all end in the same message, since the
    // number of known keys is 2, 0 and 0.
    for (const char* text : {R"({"glob":{"_0":"a"},"exactPath":{"_0":"/b"}})", "{}", R"({"colour":{"_0":"x"}})"}) {
        try {
            readJson<ProtectionMatcher>(text);
            // Reached only if the read succeeded. The try block is there because the message is
            // checked too, not just the type of the exception.
            ADD_FAILURE() << text;
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.") << text;
        }
    }
}

TEST(ProtectionMatcherTest, SetsCompareAndHashWithoutOrder) {
    // wav appears twice and the order differs from the second text, yet both become the same set
    // of two.
    const auto one = readJson<ProtectionMatcher>(R"({"fileExtension":{"_0":["wav","aif","wav"]}})");
    const auto two = readJson<ProtectionMatcher>(R"({"fileExtension":{"_0":["aif","wav"]}})");
    EXPECT_EQ(one, two);
    EXPECT_EQ(std::hash<ProtectionMatcher>{}(one), std::hash<ProtectionMatcher>{}(two));
    EXPECT_EQ(std::get<ProtectionMatcher::FileExtension>(one.value).extensions.size(), 2u);
    // Holds the same two strings under another alternative, so the kind of matcher must take part
    // in the comparison.
    const ProtectionMatcher fragments{ProtectionMatcher::NameContains{{"aif", "wav"}}};
    EXPECT_NE(one, fragments);
    EXPECT_EQ(json::Encoder::planDigest().text(fragments), R"({"nameContains":{"_0":["aif","wav"]}})");
}

TEST(ProtectionMatcherTest, EveryCaseRoundTrips) {
    // This list is kept by hand: a new alternative is not covered until it is added here.
    const ProtectionMatcher matchers[] = {
        {ProtectionMatcher::PathPrefix{"/Users/ann/Music"}},
        {ProtectionMatcher::ExactPath{"/a"}},
        {ProtectionMatcher::Glob{"*.logicx"}},
        {ProtectionMatcher::FileExtension{{"als"}}},
        {ProtectionMatcher::NameContains{{"Ableton"}}},
        {ProtectionMatcher::DockerResource{"db-*"}},
    };
    for (const auto& matcher : matchers) EXPECT_EQ(roundTrip(matcher), matcher);
}

TEST(ProtectionRuleTest, WritesSevenKeysAndRoundTrips) {
    const auto object = json::encode(sampleRule(), json::Encoder::plain());
    EXPECT_EQ(object.size(), 7u);
    // The message is written as a bare string, without its key or arguments.
    EXPECT_EQ(object["reason"], "Plug-in bundles are kept.");
    EXPECT_EQ(object["context"], "vendorNames");
    EXPECT_EQ(roundTrip(sampleRule()), sampleRule());
    EXPECT_EQ(hashValue(roundTrip(sampleRule())), hashValue(sampleRule()));
}

TEST(ProtectionRuleTest, MissingOrNullSwitchesTakeTheirDefaults) {
    // isEnabled is null, while isUserDefined and context are missing; each of them takes its
    // default.
    const auto rule = readJson<ProtectionRule>(
        R"({"id":"r","category":"video","matcher":{"exactPath":{"_0":"/x"}},"reason":"Kept.","isEnabled":null})");
    EXPECT_FALSE(rule.isUserDefined);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.context, RuleContext::everywhere);
    // The reason has no default, so leaving it out fails.
    EXPECT_THROW(readJson<ProtectionRule>(R"({"id":"r","category":"video","matcher":{"exactPath":{"_0":"/x"}}})"),
                 json::DecodingError);
    // A default stands in for a missing context, not for a wrong one: the unknown name x is
    // refused instead of becoming everywhere.
    EXPECT_THROW(readJson<ProtectionRule>(
                     R"({"id":"r","category":"video","matcher":{"exactPath":{"_0":"/x"}},"reason":"K","context":"x"})"),
                 json::DecodingError);
}

TEST(ProtectionRuleTest, CatalogReasonComesBackVerbatim) {
    auto rule = sampleRule();
    // A title has a catalog key, but JSON keeps just the English text. The rule read back
    // therefore has an empty key and is unequal to the one written, though it shows the same
    // words.
    rule.reason = title(ProtectionCategory::video);
    const auto back = roundTrip(rule);
    EXPECT_NE(back, rule);
    EXPECT_TRUE(back.reason.key.empty());
    EXPECT_EQ(back.reason.english, rule.reason.english);
}

TEST(ProtectionProfileTest, KeepsRuleOrder) {
    auto second = sampleRule();
    second.id = "MP-2";
    const ProtectionProfile profile{"Music Production", {sampleRule(), second}};
    EXPECT_EQ(roundTrip(profile), profile);
    // The same two rules in reverse make a different profile, so the order is part of its value.
    EXPECT_NE(profile, (ProtectionProfile{"Music Production", {second, sampleRule()}}));
    EXPECT_THROW(readJson<ProtectionProfile>(R"({"name":"x"})"), json::DecodingError);
}

TEST(ProtectionDecisionTest, UnprotectedAndRoundTrip) {
    // A default decision would have to match this: not protected, with the three lists empty.
    // Reading, by contrast, has no defaults here, and the last check fails because categories is
    // missing.
    EXPECT_EQ(ProtectionDecision::unprotected, (ProtectionDecision{false, {}, {}, {}}));
    EXPECT_EQ(readJson<ProtectionDecision>(R"({"isProtected":false,"matchedRuleIDs":[],"reasons":[],"categories":[]})"),
              ProtectionDecision::unprotected);
    const ProtectionDecision decision{
        true, {"a", "b"}, {"Reason A", "Reason B"}, {ProtectionCategory::video, ProtectionCategory::system}};
    EXPECT_EQ(roundTrip(decision), decision);
    EXPECT_THROW(readJson<ProtectionDecision>(R"({"isProtected":true,"matchedRuleIDs":[],"reasons":[]})"),
                 json::DecodingError);
}

TEST(ExclusionTest, NoteIsOptional) {
    const auto id = *Uuid::parse("00000000-0000-4000-8000-000000000001");
    const Exclusion entry{id, "/Users/ann/Music", std::nullopt, Timestamp(std::chrono::seconds(1'700'000'000))};
    const auto text = json::Encoder::planDigest().text(entry);
    // 1,700,000,000 seconds after 1970 is the moment written here. The absent note leaves no key.
    EXPECT_EQ(text, R"({"createdAt":"2023-11-14T22:13:20Z","id":"00000000-0000-4000-8000-000000000001",)"
                    R"("path":"\/Users\/ann\/Music"})");
    EXPECT_EQ(readJson<Exclusion>(text), entry);
    // Plain slashes and a null note read as the same entry as the escaped text without a note.
    EXPECT_EQ(readJson<Exclusion>(R"({"createdAt":"2023-11-14T22:13:20Z","id":"00000000-0000-4000-8000-000000000001",)"
                                  R"("path":"/Users/ann/Music","note":null})"),
              entry);
    auto noted = entry;
    noted.note = "sessions";
    EXPECT_EQ(roundTrip(noted), noted);
    EXPECT_NE(noted, entry);
    // Different values may share a hash in general. For these two fixed entries the check shows
    // that the note feeds into it.
    EXPECT_NE(hashValue(noted), hashValue(entry));
}

}  // namespace
}  // namespace qm
