/*
 * Checks how a ProcessOwner is matched against running processes and what is built on that match:
 * the list ordered by pid, the display name, whether a restriction already shows the process, and
 * which process runs from a folder. Small builders make an owner with a single test set, and
 * forUser narrows such an owner to one user. The processes are literals, so no result depends on
 * what the machine is running.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/system/ProcessOwnerMatching.h"

namespace qm {
namespace {

// The user id defaults to 501, and the cases built with forUser rely on it: 501 agrees with
// kSafari and 0 does not.
RunningProcess process(std::int32_t pid, std::string name, std::optional<std::string> path, std::uint32_t uid = 501) {
    return RunningProcess{pid, 1, uid, std::move(name), std::move(path)};
}

// The name is lower case while the bundle folder has a capital S, so the cases can tell an exact
// comparison from one that ignores case.
const RunningProcess kSafari = process(40, "safari", "/Applications/Safari.app/Contents/MacOS/safari");

struct MatchCase {
    const char* description;
    ProcessOwner owner;
    RunningProcess process;
    bool matches;
};

ProcessOwner named(std::vector<std::string> names) {
    ProcessOwner owner;
    owner.processNames = std::move(names);
    return owner;
}

// A fragment has to begin where a path component begins: "safari.APP" is found right after the
// slash in front of Safari.app, while "fari.app" would start inside that component and is refused.
ProcessOwner withFragments(std::vector<std::string> fragments) {
    ProcessOwner owner;
    owner.pathFragments = std::move(fragments);
    return owner;
}

ProcessOwner containing(std::string text) {
    ProcessOwner owner;
    owner.nameContains = std::move(text);
    return owner;
}

// Folders are compared by whole components after normalising, so "/Applications/Safari" does not
// hold Safari.app although the text begins alike, and a doubled or trailing slash changes nothing.
// A folder with ".." or a relative executable path gives no match, even under "/".
ProcessOwner within(std::string folder) {
    ProcessOwner owner;
    owner.executableWithin = std::move(folder);
    return owner;
}

// Takes the owner by value and hands back the changed copy, so it can be wrapped around any of the
// builders above.
ProcessOwner forUser(ProcessOwner owner, std::uint32_t uid) {
    owner.userID = uid;
    return owner;
}

// Different tests of one owner must all hold, while the entries inside one list are alternatives:
// {"mail", "Safari"} matches by its second name, but the name "safari" together with the fragment
// "Mail.app" fails. A user id does not count as a test of its own, so an owner with nothing else
// set matches no process.
TEST(ProcessOwnerMatches, AppliesEveryTestTheOwnerSets) {
    const std::vector<MatchCase> cases{
        {"only a user id matches nothing", forUser(ProcessOwner{}, 501), kSafari, false},
        {"an owner without tests matches nothing", ProcessOwner{}, kSafari, false},
        {"names ignore case", named({"SAFARI"}), kSafari, true},
        {"any listed name", named({"mail", "Safari"}), kSafari, true},
        {"another name", named({"safar"}), kSafari, false},
        {"name contains with exact case", containing("fari"), kSafari, true},
        {"name contains in another case", containing("SAF"), kSafari, false},
        {"fragment at a component start, any case", withFragments({"safari.APP"}), kSafari, true},
        {"fragment only inside a component", withFragments({"fari.app"}), kSafari, false},
        {"fragment with its own slash", withFragments({"/Contents/MacOS"}), kSafari, true},
        {"fragment needs a path", withFragments({"safari"}), process(41, "safari", std::nullopt), false},
        {"one of several fragments", withFragments({"Mail.app", "Safari.app"}), kSafari, true},
        {"executable inside the bundle", within("/Applications/Safari.app"), kSafari, true},
        {"executable in a sibling with the same beginning", within("/Applications/Safari"), kSafari, false},
        {"folder given unnormalised", within("/Applications//Safari.app/"), kSafari, true},
        {"the root folder admits every path", within("/"), kSafari, true},
        {"a folder that cannot be normalised", within("/Applications/../x"), kSafari, false},
        {"an executable path that cannot be normalised", within("/"), process(42, "x", "relative/x"), false},
        {"within needs a path", within("/"), process(43, "x", std::nullopt), false},
        {"name and user both match", forUser(named({"safari"}), 501), kSafari, true},
        {"name matches, user does not", forUser(named({"safari"}), 0), kSafari, false},
        {"name matches, fragment does not",
         [] {
             auto owner = named({"safari"});
             owner.pathFragments = {"Mail.app"};
             return owner;
         }(),
         kSafari, false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(matches(entry.owner, entry.process), entry.matches) << entry.description;
    }
}

TEST(ProcessOwnerRunning, GivesTheMatchingProcessesByAscendingPid) {
    const auto owner = named({"node"});
    // The pids arrive as 30, 5, 12, 7, so the expected 7, 12, 30 cannot come from keeping the
    // given order. "Node" stays in because names ignore case.
    const std::vector<RunningProcess> processes{process(30, "node", std::nullopt), process(5, "zsh", std::nullopt),
                                                process(12, "node", std::nullopt), process(7, "Node", std::nullopt)};
    std::vector<std::int32_t> pids;
    for (const auto& found : running(owner, processes)) pids.push_back(found.pid);
    EXPECT_EQ(pids, (std::vector<std::int32_t>{7, 12, 30}));
}

TEST(ProcessOwnerDisplayName, IsTheOwnersNameOrElseTheProcesses) {
    ProcessOwner owner;
    owner.name = "Safari";
    EXPECT_EQ(displayName(owner, kSafari), "Safari");
    EXPECT_EQ(displayName(ProcessOwner{}, kSafari), "safari");
}

// The pid plays no part: 999 is accepted for a process with pid 40, while "safari" with the right
// pid is refused because the display name is compared with exact case.
TEST(ProcessOwnerIsShown, FindsARunningProcessRestrictionWithTheDisplayNameAndAction) {
    ProcessOwner owner;
    owner.name = "Safari";
    owner.action = LocalizedMessage("core.scan.quitAction.askToQuit", "Quit Safari.", {});
    const auto restriction = [](std::string name, std::int32_t pid, LocalizedMessage action) {
        return Restriction{Restriction::RunningProcess{std::move(name), pid, std::move(action)}};
    };
    // The action read back from a report keeps only its English text.
    EXPECT_TRUE(isShown(owner, kSafari, {restriction("Safari", 999, LocalizedMessage::verbatim("Quit Safari."))}));
    EXPECT_FALSE(isShown(owner, kSafari, {restriction("safari", 40, owner.action)}));
    EXPECT_FALSE(isShown(owner, kSafari, {restriction("Safari", 40, LocalizedMessage::verbatim("Quit it."))}));
    // The action text is the same here, but another kind of restriction does not count.
    EXPECT_FALSE(isShown(owner, kSafari, {Restriction{Restriction::Dependency{owner.action}}}));
    EXPECT_FALSE(isShown(owner, kSafari, {}));

    // The restriction below fits by name, action and pid, so the answer turns false through this
    // flag alone.
    owner.blocksRemoval = true;
    EXPECT_FALSE(isShown(owner, kSafari, {restriction("Safari", 40, owner.action)}));
}

TEST(ProcessRunningFrom, IsTheLowestPidWithAnExecutableInsideTheFolder) {
    // Pids 50 and 20 both run inside /opt/tool, and 20 wins although it is listed later. Pid 10 is
    // lower but belongs to the sibling /opt/toolkit, and pid 5 has no path to compare.
    const std::vector<RunningProcess> processes{process(50, "b", "/opt/tool/bin/b"),
                                                process(20, "a", "/opt/tool/libexec/a"),
                                                process(10, "c", "/opt/toolkit/c"), process(5, "d", std::nullopt)};
    EXPECT_EQ(processRunningFrom("/opt/tool", processes), processes[1]);
    EXPECT_EQ(processRunningFrom("/opt/tool/bin", processes), processes[0]);
    EXPECT_EQ(processRunningFrom("/usr", processes), std::nullopt);
    EXPECT_EQ(processRunningFrom("/opt/../tool", processes), std::nullopt);
}

}  // namespace
}  // namespace qm
