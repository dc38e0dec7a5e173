/*
 * Checks which running processes block work on a plug-in bundle, and the sentences that explain
 * it. Two helpers build process rows and flatten the messages of PluginRules::processBlockers into
 * English text, so that whole sentences and their order can be compared against one shared target.
 * A final test checks that a host message can be recognised again later, even after it was joined
 * with others.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/plugins/PluginZoneRules.h"

namespace qm {
namespace {

// These two constants are initialised from top to bottom, so locations has to stay above target,
// which is computed from it.
const PluginLocations locations = PluginFolders::locations("/Users/ana");
const PluginTarget target = *PluginRules::target("/Users/ana/Library/Audio/Plug-Ins/VST3/Synth.vst3", locations);

// Only the pid, name and path vary between cases. A path of nullopt stands for a process whose
// program could not be seen, which is judged differently from one with a known path.
RunningProcess process(std::int32_t pid, std::string name, std::optional<std::string> path = "/Applications/x") {
    return {pid, 1, 501, std::move(name), std::move(path)};
}

// The program is the name of the bundle's own executable. Passing nullopt switches off the
// comparison with processes whose path is unknown.
std::vector<std::string> blockers(std::vector<RunningProcess> processes, std::optional<std::string> program = "Synth",
                                  ProcessObservation observation = ProcessObservation::complete()) {
    std::vector<std::string> out;
    for (const auto& message : PluginRules::processBlockers(target, program, {std::move(processes), observation})) {
        out.push_back(message.english);
    }
    return out;
}

using Texts = std::vector<std::string>;
const std::string quitIt =
    "Quit it, then check again: a host may have plug-ins loaded, and a scanner or installer may be using this folder.";
const std::string quitThem =
    "Quit them, then check again: a host may have plug-ins loaded, and a scanner or installer may be using this folder.";

TEST(PluginProcessRules, NothingRunningHoldsNothing) {
    EXPECT_EQ(blockers({}), Texts{});
    // "Liveliness" begins with the host name "Live" but is a different word, so a bare prefix must
    // not match.
    EXPECT_EQ(blockers({process(10, "Finder"), process(11, "Liveliness")}), Texts{});
}

TEST(PluginProcessRules, HostsRunning) {
    EXPECT_EQ(blockers({process(40, "Live")}), Texts{"Live is running (pid 40). " + quitIt});
    // Two processes of one name count as one host, so the singular wording stays. The lowest pid
    // is shown, and the ellipsis says that there are more.
    EXPECT_EQ(blockers({process(41, "Live"), process(40, "Live")}), Texts{"Live is running (pid 40 …). " + quitIt});
    EXPECT_EQ(blockers({process(50, "REAPER"), process(9, "Live"), process(60, "Bitwig Studio")}),
              Texts{"Bitwig Studio, Live, REAPER are running (pid 9 …). " + quitThem});
    // Names are sorted and at most three are shown. The fourth, REAPER, is folded into "others",
    // while the lowest pid is taken from all of them.
    EXPECT_EQ(
        blockers({process(50, "REAPER"), process(9, "Live"), process(60, "Bitwig Studio"), process(2, "Kontakt 7")}),
        Texts{"Bitwig Studio, Kontakt 7, Live and others are running (pid 2 …). " + quitThem});
    // Letter case is ignored and a version or number after the name is accepted, but an added
    // word, as in "Installer Helper" below, makes it another program.
    for (const char* name : {"Cubase 14", "REAPER64", "live", "INSTALLER"}) {
        EXPECT_EQ(blockers({process(5, name)}).size(), 1u) << name;
    }
    EXPECT_EQ(blockers({process(5, "Installer Helper")}), Texts{});
}

// A process without a path may have a name cut short, here to 16 characters, so the beginning is
// enough to match. With a path the name is taken as complete and no longer matches.
TEST(PluginProcessRules, CutCommandNamesMatchTheirStem) {
    EXPECT_EQ(blockers({process(7, "Steinberg Downlo", std::nullopt)}, std::nullopt),
              Texts{"Steinberg Downlo… is running (pid 7). " + quitIt});
    EXPECT_EQ(blockers({process(7, "Steinberg Downlo", "/x/Steinberg Downlo")}, std::nullopt), Texts{});
    // The three bytes are U+FFFD, the replacement character, as left behind when a cut falls
    // inside a multi-byte character. It must not spoil the match of the part before it.
    EXPECT_EQ(blockers({process(7, "Steinberg Down\xEF\xBF\xBD", std::nullopt)}, std::nullopt).size(), 1u);
}

// One process can cause two messages: it runs from inside the bundle and is also a known host. The
// more specific message comes first.
TEST(PluginProcessRules, ProgramsRunningFromInsideComeFirstAndUnseenOnesLast) {
    const auto inside = process(30, "Live", target.path + "/Contents/MacOS/Live");
    EXPECT_EQ(blockers({inside}),
              (Texts{"Live (pid 30) is running from inside it.", "Live is running (pid 30). " + quitIt}));
    // Two processes that cannot be seen yield one message, naming the lower pid. Their names match
    // the program regardless of letter case.
    EXPECT_EQ(
        blockers({process(3, "synth", std::nullopt), process(4, "Synth", std::nullopt)}),
        Texts{"Tide Well cannot see which program synth (pid 3) runs, so it cannot rule out that it runs from inside "
              "this bundle."});
    EXPECT_EQ(blockers({process(3, "Synth", std::nullopt)}, std::nullopt), Texts{});
    EXPECT_EQ(blockers({process(3, "Synth", "/elsewhere/Synth")}), Texts{});
}

// Once the table cannot be read, the rows that were passed along are not reported, although "Live"
// alone would normally block.
TEST(PluginProcessRules, AnUnreadableTableIsTheOnlyMessage) {
    const auto observation = ProcessObservation::unavailable(LocalizedMessage::verbatim("no /proc"));
    EXPECT_EQ(
        blockers({process(1, "Live")}, "Synth", observation),
        Texts{"Tide Well could not see the running processes (no /proc), so it cannot rule out that a host has this "
              "plug-in loaded."});
    EXPECT_EQ(blockers({process(1, "Live")}, "Synth", ProcessObservation::partial(3)).size(), 1u);
}

TEST(PluginProcessRules, IsHostRunning) {
    const auto running = L::plugins::rulesProcessHostRunningOne("Live", std::int32_t{4});
    EXPECT_TRUE(PluginRules::isHostRunning(running));
    EXPECT_TRUE(PluginRules::isHostRunning(LocalizedMessage::joined({L::plugins::rulesZoneHolds(), running}, "; ")));
    // A verbatim message carries no key, so its English wording has to identify it.
    EXPECT_TRUE(PluginRules::isHostRunning(LocalizedMessage::verbatim("Live is running (pid 4). Quit it.")));
    // Here the telltale words are only an argument of an unrelated message. Searching the text of
    // keyed messages would wrongly report a host.
    EXPECT_FALSE(PluginRules::isHostRunning(L::plugins::couldNotRead(" running (pid ")));
    EXPECT_EQ(PluginRules::hostRunningKeys().size(), 4u);
}

}  // namespace
}  // namespace qm
