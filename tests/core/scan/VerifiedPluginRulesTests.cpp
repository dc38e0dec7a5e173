#include <gtest/gtest.h>

#include <string>

#include "core/plugins/PluginFolders.h"
#include "core/scan/VerifiedPluginRules.h"

namespace qm {
namespace {

// One value of the rules serves several homes in turn: each question is answered by the plug-in
// folders of the locations it comes with, never by those asked about before.
TEST(VerifiedPluginRulesTest, EachLocationsAnswerByTheirOwnFolders) {
    const PluginLocations ana = PluginFolders::locations("/Users/ana");
    const PluginLocations bo = PluginFolders::locations("/Users/bo");
    const std::string anaSynth = PluginFolders::homeLibrary(ana) + "/Audio/Plug-Ins/VST3/Synth.vst3";
    const std::string anaFolder = PluginFolders::homeLibrary(ana) + "/Audio/Plug-Ins/VST3/Presets";
    const VerifiedPluginRules rules;
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(rules.isTarget(anaSynth, ana));
        EXPECT_FALSE(rules.isTarget(anaSynth, bo));
        EXPECT_TRUE(rules.zoneRefusal(anaFolder, ana, false));
        EXPECT_FALSE(rules.zoneRefusal(anaFolder, bo, false));
    }
}

}  // namespace
}  // namespace qm
