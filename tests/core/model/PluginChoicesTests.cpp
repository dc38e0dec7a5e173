/*
 * Pins the JSON form of PluginChoices in both directions. Writing gives all four keys, even for a
 * default value, while reading accepts a missing declined list and refuses other gaps or unknown
 * names.
 */
#include <gtest/gtest.h>

#include "core/model/Json.h"
#include "core/model/JsonError.h"
#include "core/model/PluginChoices.h"

namespace qm {
namespace {

TEST(PluginChoices, WritesAllFourKeysWithFamilyIdentifiers) {
    // The families go in as reaper, abletonLive and come out sorted, so the order of choosing does
    // not affect the text.
    const PluginChoices choices{
        PluginChoiceMode::manual, {DAWFamily::reaper, DAWFamily::abletonLive}, true, {DAWFamily::fenderStudioPro}};
    EXPECT_EQ(
        json::Encoder::planDigest().text(choices),
        R"({"declined":["fenderStudioPro"],"families":["abletonLive","reaper"],"mode":"manual","otherHost":true})");
    EXPECT_EQ(json::Encoder::planDigest().text(PluginChoices{}),
              R"({"declined":[],"families":[],"mode":"daw","otherHost":false})");
}

TEST(PluginChoices, ReadsAMissingDeclinedListAsNothingDeclined) {
    const auto choices = json::Decoder::iso8601().read<PluginChoices>(
        R"({"mode":"daw","families":["cubaseNuendo","bitwigStudio","flStudio","logicPro","proTools"],"otherHost":false})");
    EXPECT_EQ(choices, (PluginChoices{PluginChoiceMode::daw,
                                      {DAWFamily::cubaseNuendo, DAWFamily::bitwigStudio, DAWFamily::flStudio,
                                       DAWFamily::logicPro, DAWFamily::proTools},
                                      false,
                                      {}}));
}

TEST(PluginChoices, RequiresTheOtherKeysAndKnownValues) {
    // In turn: no mode, no families, no otherHost, an unknown mode, a family given by a display
    // name instead of its identifier, and an array in place of the object. None has declined, but
    // the test above shows that this alone is no error.
    for (const char* text : {R"({"families":[],"otherHost":false})", R"({"mode":"daw","otherHost":false})",
                             R"({"mode":"daw","families":[]})", R"({"mode":"auto","families":[],"otherHost":false})",
                             R"({"mode":"daw","families":["Ableton Live"],"otherHost":false})", R"([])"}) {
        EXPECT_THROW(json::Decoder::iso8601().read<PluginChoices>(text), json::DecodingError) << text;
    }
}

}  // namespace
}  // namespace qm
