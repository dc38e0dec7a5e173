/*
 * Checks that a plan's keep context is a faithful copy of the plug-in choice it was made from: the
 * same fingerprint, and one reason for each format that must stay. A format without an entry in
 * the reasons is one the choice lets go.
 */
#include <gtest/gtest.h>

#include "core/execution/PlanKeepContext.h"

namespace qm {
namespace {

TEST(PlanKeepContext, CarriesTheFingerprintAndTheReasonOfEveryKeptFormat) {
    using enum PluginFormat;
    const auto ableton = PluginKeepContext::make(PluginChoiceMode::daw, {DAWFamily::abletonLive}, false,
                                                 {{DAWFamily::abletonLive, {{"Ableton Live 12 Suite", 12}}}});
    const PlanKeepContext plan = PlanKeepContext::from(ableton);
    EXPECT_EQ(plan.fingerprint, ableton.fingerprint());
    std::map<PluginFormat, std::string> texts;
    for (const auto& [format, reason] : plan.keepReasons) texts.emplace(format, reason.english);
    // AAX is the one format Live is documented not to load, so it alone may be released.
    EXPECT_EQ(texts, (std::map<PluginFormat, std::string>{
                         {vst2, "Needed by Ableton Live 12 Suite"},
                         {vst3, "Needed by Ableton Live 12 Suite"},
                         {au, "Needed by Ableton Live 12 Suite"},
                         {clap, "Not documented for Ableton Live 12 Suite, so kept"},
                     }));

    // With no DAW chosen nothing can be ruled out, so all five formats are kept, aax included, and
    // the fingerprint differs from that of the Live choice.
    const auto none = PluginKeepContext::make(PluginChoiceMode::daw, {}, false, {});
    const PlanKeepContext undecided = PlanKeepContext::from(none);
    EXPECT_NE(undecided.fingerprint, plan.fingerprint);
    EXPECT_EQ(undecided.keepReasons.size(), 5U);
    EXPECT_EQ(undecided.keepReasons.at(aax).english, "Check the DAWs you use first");
}

}  // namespace
}  // namespace qm
