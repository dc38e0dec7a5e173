/*
 * Checks when a plug-in format must be kept for the DAWs in use, and how the reason is worded. A
 * table of cases feeds a format and a context to PluginKeepRules and compares both the structured
 * reason and its English text. The remaining tests cover the parts around that decision: how host
 * names are listed, which installs a context retains, what its fingerprint depends on, and how
 * chosen, detected and declined families combine.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm {
namespace {

using enum DAWFamily;
using enum PluginFormat;
using Reason = PluginKeepReason;
using Installs = std::map<DAWFamily, std::vector<HostInstall>>;

// The defaults describe DAW mode with no other host and nothing detected, so each case spells out
// only what it varies. Going through make matters, because that is where installs of families
// outside the set are dropped.
PluginKeepContext context(std::set<DAWFamily> families, bool otherHost = false, Installs installs = {},
                          PluginChoiceMode mode = PluginChoiceMode::daw) {
    return PluginKeepContext::make(mode, std::move(families), otherHost, installs);
}

struct KeepCase {
    const char* name;
    PluginKeepContext context;
    PluginFormat format;
    // No value means that nothing holds the format back, so it may be released.
    std::optional<Reason> reason;
    const char* text;  // the reason's English text; "" without a reason
};

class PluginKeepRulesReason : public ::testing::TestWithParam<KeepCase> {};

// reason and decide must agree for each case. The second comparison catches a change that reaches
// only one of the two entry points.
TEST_P(PluginKeepRulesReason, KeepsWhatAHostMayLoad) {
    const KeepCase& c = GetParam();
    const auto reason = PluginKeepRules::reason(c.format, c.context);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(reason ? reason->message().english.str() : "", c.text);
    EXPECT_EQ(PluginKeepRules::decide(c.format, c.context), reason);
}

// The number next to each name takes part in the decision. With the two Ableton sets, version 12
// needs VST3, while version 10 only may load it, because support starts at 10.1.
const Installs logic11{{logicPro, {{"Logic Pro", 11}}}};
const Installs ableton12{{abletonLive, {{"Ableton Live 12 Suite", 12}}}};
const Installs ableton10{{abletonLive, {{"Ableton Live 10", 10}}}};

// The cases fix a ranking. One host that needs the format is enough, and a conditional host
// outranks an unknown one: REAPER 6 with an undetected Cubase gives a text naming REAPER alone.
// Unknown still keeps the format, so AAX, which Ableton releases, stays once Bitwig is added. A
// family that is checked but not detected appears under its family name, and its VST3 answer drops
// from needed to unknown. With no family and no other host, DAW mode keeps everything until a
// choice is made, while manual mode gives no reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluginKeepRulesReason,
    ::testing::Values(
        KeepCase{"NoHostChosen", context({}), vst3, Reason{Reason::NoHostChosen{}}, "Check the DAWs you use first"},
        KeepCase{"ManualWithoutHosts", context({}, false, {}, PluginChoiceMode::manual), vst3, std::nullopt, ""},
        KeepCase{"OnlyTheOtherHost", context({}, true), aax, Reason{Reason::Unknown{{"another host"}}},
                 "Kept for another host you use"},
        KeepCase{"OnlyTheOtherHostManual", context({}, true, {}, PluginChoiceMode::manual), clap,
                 Reason{Reason::Unknown{{"another host"}}}, "Kept for another host you use"},
        KeepCase{"LogicNeedsAU", context({logicPro}, false, logic11), au, Reason{Reason::Needed{{"Logic Pro"}}},
                 "Needed by Logic Pro"},
        KeepCase{"LogicSaysNothingOfVST3", context({logicPro}, false, logic11), vst3,
                 Reason{Reason::Unknown{{"Logic Pro"}}}, "Not documented for Logic Pro, so kept"},
        KeepCase{"LogicSaysNothingOfAAX", context({logicPro}, false, logic11), aax,
                 Reason{Reason::Unknown{{"Logic Pro"}}}, "Not documented for Logic Pro, so kept"},
        KeepCase{"AbletonReleasesAAX", context({abletonLive}, false, ableton12), aax, std::nullopt, ""},
        KeepCase{"AbletonNeedsVST3", context({abletonLive}, false, ableton12), vst3,
                 Reason{Reason::Needed{{"Ableton Live 12 Suite"}}}, "Needed by Ableton Live 12 Suite"},
        KeepCase{"AbletonSaysNothingOfCLAP", context({abletonLive}, false, ableton12), clap,
                 Reason{Reason::Unknown{{"Ableton Live 12 Suite"}}},
                 "Not documented for Ableton Live 12 Suite, so kept"},
        KeepCase{"AbletonCheckedNotDetected", context({abletonLive}), vst3, Reason{Reason::Unknown{{"Ableton Live"}}},
                 "Not documented for Ableton Live, so kept"},
        KeepCase{"AbletonCheckedReleasesAAX", context({abletonLive}), aax, std::nullopt, ""},
        KeepCase{"Ableton10MayLoadVST3", context({abletonLive}, false, ableton10), vst3,
                 Reason{Reason::Conditional{{"Ableton Live 10"}, L::plugins::compatNoteLive101()}},
                 "Ableton Live 10 may load it (from Live 10.1)"},
        KeepCase{"BitwigSaysNothingOfAAX", context({abletonLive, bitwigStudio}), aax,
                 Reason{Reason::Unknown{{"Bitwig Studio"}}}, "Not documented for Bitwig Studio, so kept"},
        KeepCase{"OneHostNeedingAUIsEnough", context({abletonLive, bitwigStudio}), au,
                 Reason{Reason::Needed{{"Ableton Live"}}}, "Needed by Ableton Live"},
        KeepCase{"AbletonAndTheOtherHost", context({abletonLive}, true), aax, Reason{Reason::Unknown{{"another host"}}},
                 "Kept for another host you use"},
        KeepCase{"LogicAndTheOtherHost", context({logicPro}, true), vst3,
                 Reason{Reason::Unknown{{"Logic Pro", "another host"}}},
                 "Not documented for Logic Pro, another host, so kept"},
        KeepCase{"RepeatedInstallListedOnce",
                 context({logicPro}, false, {{logicPro, {{"Logic Pro", 11}, {"Logic Pro", 11}}}}), au,
                 Reason{Reason::Needed{{"Logic Pro"}}}, "Needed by Logic Pro"},
        KeepCase{"ConditionalOutranksUnknown", context({cubaseNuendo, reaper}, false, {{reaper, {{"REAPER", 6}}}}),
                 clap, Reason{Reason::Conditional{{"REAPER"}, L::plugins::compatNoteReaper671()}},
                 "REAPER may load it (from REAPER 6.71)"}),
    [](const auto& testParam) { return testParam.param.name; });

// The entry "another host" is a marker that becomes a translatable message, while product names
// pass through untranslated. A list holding only product names therefore stays verbatim, and a
// reason built from the mixed list must still carry the key.
TEST(PluginKeepRules, HostListTranslatesOnlyTheOtherHost) {
    const auto list = PluginKeepRules::hostList({"Logic Pro", "another host"});
    EXPECT_EQ(list.english, "Logic Pro, another host");
    EXPECT_TRUE(list.containsAnyKey({"plugins.anotherHost"}));
    EXPECT_TRUE(PluginKeepRules::hostList({"Logic Pro"}).isVerbatim());
    const auto reason = Reason{Reason::Unknown{{"Logic Pro", "another host"}}}.message();
    EXPECT_TRUE(reason.containsAnyKey({"plugins.anotherHost"}));
}

// REAPER is detected here but is not among the families, so its install must not reach the
// context, where it could influence the decision or the fingerprint.
TEST(PluginKeepContext, KeepsOnlyTheInstallsOfFamiliesInForce) {
    const auto kept = context({logicPro}, false, {{logicPro, {{"Logic Pro", 11}}}, {reaper, {{"REAPER", 7}}}});
    EXPECT_EQ(kept.installs, (Installs{{logicPro, {{"Logic Pro", 11}}}}));
}

// The fingerprint has to change with each input that is varied here, yet ignore the order in which
// installs were found. Otherwise a mere reordering would look like a new choice.
TEST(PluginKeepContext, FingerprintFollowsEveryChoiceAndInstall) {
    const Installs two{{abletonLive, {{"Ableton Live 12 Suite", 12}, {"Ableton Live 11", 11}}}};
    const Installs swapped{{abletonLive, {{"Ableton Live 11", 11}, {"Ableton Live 12 Suite", 12}}}};
    const auto base = context({abletonLive, logicPro}, false, two);
    const std::string fingerprint = base.fingerprint();
    // 64 lowercase hexadecimal digits stand for a 256-bit digest.
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(context({abletonLive, logicPro}, false, swapped).fingerprint(), fingerprint);
    // Logic Pro has no install in this data, yet removing its family must still change the result,
    // so a family counts even when nothing was detected for it.
    EXPECT_NE(context({abletonLive}, false, two).fingerprint(), fingerprint);
    EXPECT_NE(context({abletonLive, logicPro}, true, two).fingerprint(), fingerprint);
    EXPECT_NE(context({abletonLive, logicPro}, false, two, PluginChoiceMode::manual).fingerprint(), fingerprint);
    // Only the version beside "Ableton Live 11" differs, 10 instead of 11, with the name
    // untouched. This shows that the number is digested as well as the name.
    EXPECT_NE(context({abletonLive, logicPro}, false,
                      {{abletonLive, {{"Ableton Live 12 Suite", 12}, {"Ableton Live 11", 10}}}})
                  .fingerprint(),
              fingerprint);
}

TEST(PluginKeepContext, FingerprintIsTheDigestOfItsLines) {
    // table=1, mode=daw, other=false, family=abletonLive:Ableton Live 12 Suite|12, family=logicPro:
    const auto fingerprint = context({abletonLive, logicPro}, false, ableton12).fingerprint();
    // The literal pins the exact text and order of the digested lines. Any edit to them, such as a
    // different table number, changes the fingerprint of an unchanged choice and fails here.
    EXPECT_EQ(fingerprint, "6282c78bbd65046cae8721ba0270e44a7bf2686b5e331f41c617948688521367");
}

TEST(PluginChoices, EffectiveFamiliesAndChecking) {
    PluginChoices choices{PluginChoiceMode::daw, {abletonLive}, false, {reaper}};
    // Detected families join the chosen ones, except those declined: Ableton chosen plus Logic and
    // REAPER detected, minus the declined REAPER, leaves Ableton and Logic.
    EXPECT_EQ(PluginKeepRules::effectiveFamilies(choices, {logicPro, reaper}),
              (std::set<DAWFamily>{abletonLive, logicPro}));
    // Checking a family must also clear its refusal. If REAPER stayed in both sets, the two would
    // contradict each other.
    PluginKeepRules::setFamily(choices, reaper, true);
    EXPECT_EQ(choices.families, (std::set<DAWFamily>{abletonLive, reaper}));
    EXPECT_TRUE(choices.declined.empty());
    EXPECT_EQ(PluginKeepRules::effectiveFamilies(choices, {logicPro, reaper}),
              (std::set<DAWFamily>{abletonLive, logicPro, reaper}));
    // Unchecking moves the family to the declined set instead of just removing it, so that
    // detecting it later does not bring it back.
    PluginKeepRules::setFamily(choices, abletonLive, false);
    EXPECT_EQ(choices.families, (std::set<DAWFamily>{reaper}));
    EXPECT_EQ(choices.declined, (std::set<DAWFamily>{abletonLive}));
}

}  // namespace
}  // namespace qm
