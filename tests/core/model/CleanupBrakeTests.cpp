/*
 * Checks how a brake finds the reason for pausing cleanups, and how it is written and read as
 * JSON. A reason for the whole version outranks the reasons stored per source, and a source
 * without an entry has none. The per-source map travels as a flat array of alternating source and
 * message, so reading has to pair the elements up again.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/CleanupBrake.h"
#include "core/model/Json.h"

namespace qm {
namespace {

CleanupBrake read(const std::string& text) { return json::Decoder::iso8601().read<CleanupBrake>(text); }

TEST(CleanupBrakeReason, WholeVersionComesFirst) {
    // Docker has an entry of its own, yet gets the message for the whole version like the sources
    // without one.
    const CleanupBrake brake{"Paused for this version.", {{"docker", "Docker removals paused."}}};
    for (const ProviderID& source : {ProviderID("docker"), ProviderID("trash"), ProviderID::spotlight}) {
        EXPECT_EQ(brake.reason(source), LocalizedMessage("Paused for this version.")) << source.rawValue;
    }
}

TEST(CleanupBrakeReason, PerSourceEntries) {
    const CleanupBrake brake{std::nullopt,
                             {{"docker", "Docker removals paused."}, {ProviderID::spotlight, "Rebuilds paused."}}};
    EXPECT_EQ(brake.reason("docker"), LocalizedMessage("Docker removals paused."));
    EXPECT_EQ(brake.reason(ProviderID::spotlight), LocalizedMessage("Rebuilds paused."));
    EXPECT_EQ(brake.reason("trash"), std::nullopt);
    EXPECT_EQ(CleanupBrake{}.reason("trash"), std::nullopt);
    EXPECT_EQ(CleanupBrake{}.reason(ProviderID::spotlight), std::nullopt);
}

TEST(CleanupBrakeJson, WritesSourcesAsAFlatArray) {
    const CleanupBrake brake{std::nullopt, {{"docker", LocalizedMessage("cleanupBrake.x", "Paused.", {})}}};
    // Only the English text is written, so the message read back below has lost its key.
    EXPECT_EQ(json::Encoder::planDigest().text(brake), R"({"sources":["docker","Paused."]})");
    const auto back = read(R"({"sources":["docker","Paused."]})");
    EXPECT_EQ(back.reason("docker")->english, "Paused.");
    EXPECT_TRUE(back.reason("docker")->key.empty());

    const CleanupBrake whole{"All paused.", {}};
    EXPECT_EQ(read(json::Encoder::shared().text(whole)), whole);
}

TEST(CleanupBrakeJson, ReadingRules) {
    // The sources key is required even when its list is empty, while wholeVersion may be missing
    // or null.
    EXPECT_EQ(read(R"({"sources":[]})"), CleanupBrake{});
    EXPECT_EQ(read(R"({"sources":[],"wholeVersion":null})"), CleanupBrake{});
    // The pairs are taken in order and a later one replaces an earlier one, so "second" wins.
    EXPECT_EQ(read(R"({"sources":["docker","first","docker","second"]})").reason("docker"), LocalizedMessage("second"));
    EXPECT_THROW(read("{}"), json::DecodingError);
    // Three elements leave "trash" without a message. The whole text is refused instead of keeping
    // the pair that was complete.
    EXPECT_THROW(read(R"({"sources":["docker","a","trash"]})"), json::DecodingError);
    EXPECT_THROW(read(R"({"sources":{"docker":"a"}})"), json::DecodingError);
    EXPECT_THROW(read(R"({"sources":["docker",5]})"), json::DecodingError);
}

TEST(CleanupBrakeValue, EqualityAndHashIgnoreEntryOrder) {
    CleanupBrake one;
    one.sources.emplace("docker", "a");
    one.sources.emplace("trash", "b");
    // The entries arrive in the opposite order to those added above. Equal brakes must hash alike,
    // so the hash may not depend on the order in which sources were added.
    const auto two = read(R"({"sources":["trash","b","docker","a"]})");
    EXPECT_EQ(one, two);
    EXPECT_EQ(std::hash<CleanupBrake>{}(one), std::hash<CleanupBrake>{}(two));
    CleanupBrake withWhole = one;
    withWhole.wholeVersion = "x";
    EXPECT_NE(withWhole, one);
    EXPECT_NE(std::hash<CleanupBrake>{}(withWhole), std::hash<CleanupBrake>{}(one));
}

}  // namespace
}  // namespace qm
