/*
 * Tests how running processes hold back the removal of a unit. No real process is examined: each
 * test puts its processes into a snapshot and its open files into a StaticProcessInspector, and
 * most go through the blockers helper, which joins the two. The cases cover programs running from
 * inside the unit, tools with files open, programs that cannot be identified and a snapshot that
 * could not be taken. The last test looks at the owners a unit is given.
 */
#include <gtest/gtest.h>

#include "core/rules/ProcessBlockers.h"
#include "core/rules/RuleOwners.h"
#include "core/system/StaticProcessInspector.h"
#include "support/EnglishTexts.h"

namespace qm {
namespace {

using CleanupRules::processBlockers;

const std::string home = "/Users/a";
// Processes carry this user ID unless a test passes another; 0 stands for a process that belongs
// to somebody else.
constexpr std::uint32_t user = 501;

// Without an executable the process is one whose program cannot be seen, which is a case of its
// own below.
RunningProcess process(std::int32_t pid, std::string name, std::optional<std::string> executable = std::nullopt,
                       std::uint32_t uid = user) {
    return RunningProcess{pid, 1, uid, std::move(name), std::move(executable)};
}

// The mode matters here because its execute bits decide whether a file could be a running program.
FileIdentity entry(FileType type, std::uint16_t mode) {
    FileIdentity identity;
    identity.fileType = type;
    identity.mode = mode;
    return identity;
}

// The units use home, so it has to be defined above them: constants in one source file are
// initialised in order.
const CleanupUnit nodeUnit{CleanupRuleKind::nodeDownload,
                           home + "/.nvm/.cache/src/node-v20.11.1",
                           {CleanupUnit::NodeSource{"node-v20.11.1", "20.11.1"}}};
const CleanupUnit maestroUnit{CleanupRuleKind::maestroDriverCache,
                              home + "/.maestro/maestro-x-driver-build/B/ModuleCache.noindex",
                              {CleanupUnit::MaestroCache{"maestro-x-driver-build", "B", "ModuleCache.noindex"}}};

// The snapshot counts as complete. With the default empty manifest there are no files whose names
// a process could match.
std::vector<std::string> blockers(const CleanupUnit& unit, std::vector<RunningProcess> processes,
                                  const StaticProcessInspector& inspector,
                                  const MeasurementResult::Manifest& manifest = {}) {
    return testing::englishOf(processBlockers(
        unit, manifest, ProcessSnapshot{std::move(processes), ProcessObservation::complete()}, user, home, inspector));
}

TEST(ProcessNameMatches, AllowsForNamesTheProcessTableCut) {
    // The name is cut to its first 15 characters, and a match on that much is accepted.
    EXPECT_TRUE(processNameMatches("SourceKitServic", "SourceKitService"));
    // This is a prefix as well, but at nine characters it is too short to be a cut name.
    EXPECT_FALSE(processNameMatches("sourcekit", "sourcekit-lsp"));
    EXPECT_TRUE(processNameMatches("XCODEBUILD", "xcodebuild"));
    // The three bytes are U+FFFD, the replacement character, left where the name broke off. The
    // text before it is compared as a prefix.
    EXPECT_TRUE(processNameMatches("dataconnect-em\xEF\xBF\xBD", "dataconnect-emulator"));
    // Nothing but replacement characters leaves no text to compare, so it must not match every
    // name.
    EXPECT_FALSE(processNameMatches("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "anything"));
    EXPECT_FALSE(processNameMatches("xcodebuild-other", "xcodebuild"));
}

TEST(ProcessBlockers, UnavailableSnapshotGivesExactlyOneBlocker) {
    const StaticProcessInspector inspector({});
    // The process does run from inside the unit, but a snapshot that is not available gives only
    // the blocker about that.
    const auto found =
        processBlockers(nodeUnit, {{"", entry(FileType::directory, 0755)}},
                        ProcessSnapshot{{process(3, "node", nodeUnit.path + "/bin/node")},
                                        ProcessObservation::unavailable(LocalizedMessage::verbatim("denied"))},
                        user, home, inspector);
    EXPECT_EQ(testing::englishOf(found),
              std::vector<std::string>{
                  "Tide Well could not see the running processes (denied), so it cannot rule out that one uses it."});
}

TEST(ProcessBlockers, FileUseAsksOnlyTheUsersToolsOfTheShape) {
    const auto curl = process(20, "curl");
    const auto othersCurl = process(21, "curl", std::nullopt, 0);
    // The map gives the open files by pid. Both processes have one inside the unit, so only the
    // user ID tells them apart.
    const StaticProcessInspector inspector({}, ProcessObservation::complete(),
                                           {{20, {nodeUnit.path + "/x.tar.gz"}}, {21, {nodeUnit.path + "/x"}}});
    EXPECT_EQ(blockers(nodeUnit, {othersCurl}, inspector), std::vector<std::string>{});
    EXPECT_EQ(blockers(nodeUnit, {othersCurl, curl}, inspector),
              std::vector<std::string>{"curl (pid 20) has files inside it open. nvm may be installing Node.js; wait "
                                       "until it finishes, then check again."});
    // The final false makes the inspector unable to answer about open files, and that blocks the
    // removal instead of passing as no use.
    const StaticProcessInspector blind({}, ProcessObservation::complete(), {}, false);
    EXPECT_EQ(blockers(nodeUnit, {curl}, blind).size(), 1u);
    EXPECT_TRUE(
        blockers(nodeUnit, {curl}, blind)[0].starts_with("Tide Well cannot rule out that a running tool uses it: "));
}

TEST(ProcessBlockers, MaestroCacheAlsoAsksAboutJavaInTheMaestroFolder) {
    // The open file lies in ~/.maestro but outside the unit, so the blocker comes from the wider
    // question about java.
    const StaticProcessInspector inspector({}, ProcessObservation::complete(), {{30, {home + "/.maestro/logs/x"}}});
    EXPECT_EQ(blockers(maestroUnit, {process(30, "java")}, inspector),
              std::vector<std::string>{"Maestro is running (java, pid 30, has files in ~/.maestro open). Wait until it "
                                       "finishes, then check again."});
}

TEST(ProcessBlockers, ProgramUnknownOnlyForExecutableFilesOfTheUnit) {
    const StaticProcessInspector inspector({});
    // Process names are compared with the last part of each path, so node matches bin/node.
    // README.md matches too, but mode 0644 has no execute bit and it is passed over.
    MeasurementResult::Manifest manifest{{"", entry(FileType::directory, 0755)},
                                         {"bin/node", entry(FileType::regular, 0755)},
                                         {"README.md", entry(FileType::regular, 0644)}};
    EXPECT_EQ(blockers(nodeUnit, {process(40, "README.md"), process(41, "node")}, inspector, manifest),
              std::vector<std::string>{"Tide Well cannot see which program node (pid 41) runs, so it cannot rule out "
                                       "that it runs from inside it."});
    EXPECT_EQ(blockers(nodeUnit, {process(40, "README.md")}, inspector, manifest), std::vector<std::string>{});
}

TEST(ProcessBlockers, RunningFromInsideTakesTheLowestPidOfAnyUser) {
    const StaticProcessInspector inspector({});
    // Pid 7 is listed second and belongs to another user, yet it is the one named.
    EXPECT_EQ(
        blockers(nodeUnit,
                 {process(50, "node", nodeUnit.path + "/bin/node"), process(7, "npm", nodeUnit.path + "/bin/npm", 0)},
                 inspector),
        std::vector<std::string>{"npm (pid 7) is running from inside it."});
}

TEST(RuleOwners, SeleniumAndUnpackedFirebaseHaveBlockingOwners) {
    EXPECT_TRUE(CleanupRules::owners(nodeUnit, user).empty());
    const CleanupUnit driver{CleanupRuleKind::seleniumDownload,
                             home + "/.cache/selenium/chromedriver/mac-x64/1.2",
                             {CleanupUnit::SeleniumDriver{"chromedriver", "mac-x64", "1.2"}}};
    const auto owners = CleanupRules::owners(driver, user);
    // Stops the test before the first owner is read.
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].processNames, std::vector<std::string>{"selenium-manager"});
    EXPECT_TRUE(owners[0].blocksRemoval);
    EXPECT_EQ(owners[0].userID, user);
    EXPECT_EQ(owners[0].action.english,
              "Selenium Manager may be downloading; wait until it finishes, then check again.");
}

}  // namespace
}  // namespace qm
