/*
 * Runs real processes through ToolRunner and checks what comes back: the two output streams, the
 * exit status or signal, the duration, the time-out mark, and the error thrown when a tool cannot
 * start. The tools are system programs, FakeTool installations or small shell scripts written into
 * the fixture's tree. Tests about time-outs use tools that would run for 10 seconds, so an early
 * end shows that the runner stopped them. The test with overlapping runs is ordered by named pipes
 * instead of sleeps. The ToolPath tests at the end cover finding an executable, without running
 * one.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/model/Json.h"
#include "core/system/ToolError.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/ScopedEnvironment.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::FakeTool;
using testing::FixtureTree;
using testing::ScopedEnvironment;

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A set, so that the checks do not depend on the order in which env or ls prints its lines.
std::set<std::string> lines(const std::string& output) {
    std::set<std::string> result;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) result.insert(line);
    return result;
}

// A /bin/sh script of the test's own, for behaviour the fake tool does not offer.
ToolPath script(FixtureTree& tree, const std::string& name, const std::string& body) {
    // The first line makes the kernel hand the file to /bin/sh. The mode set below is needed as
    // well, since a file without execute permission is reported as not installed.
    tree.file(name, "#!/bin/sh\n" + body);
    tree.chmod(name, 0755);
    return ToolPath{tree.path(name)};
}

class ToolRunnerTest : public ::testing::Test {
protected:
    FixtureTree tree;
    ToolRunner runner;
};

TEST_F(ToolRunnerTest, ToolsThatCannotRunAreNotInstalledBeforeAnythingStarts) {
    // If this script were started after all, it would create `ran`, whose absence is checked at
    // the end. The three paths fail for different reasons: nothing there, no execute permission,
    // and a folder.
    tree.file("plain-file", "#!/bin/sh\ntouch " + tree.path("ran").string() + "\n");
    tree.folder("folder");
    for (const auto& path : {tree.path("missing"), tree.path("plain-file"), tree.path("folder")}) {
        SCOPED_TRACE(path);
        const ToolPath tool{path};
        try {
            runner.run(tool, {}, 5);
            // Unlike FAIL, this does not return from the test, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "expected ToolError";
        } catch (const ToolError& error) {
            EXPECT_EQ(error, ToolError::notInstalled(tool));
            EXPECT_EQ(error.message().key, "core.system.tool.notInstalled");
            EXPECT_EQ(error.description(), "Tool not installed: " + path.string());
            EXPECT_EQ(error.message().arguments(), std::vector{LocalizedMessage::Argument::text(path)});
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tree.path("ran")));
}

TEST_F(ToolRunnerTest, AnExecutableThePlatformRefusesToStartIsALaunchFailure) {
    // The explicit length takes in the literal's closing null byte: 3 control bytes, 14 characters
    // of text and 1 null make 18. With execute permission the file passes the check for an
    // installed tool, and it is the kernel that refuses it, having neither a "#!" line nor a known
    // binary format.
    tree.file("garbage", std::string("\x01\x02\x03 not a program", 18));
    tree.chmod("garbage", 0755);
    const ToolPath tool{tree.path("garbage")};
    try {
        runner.run(tool, {}, 5);
        FAIL() << "expected ToolError";
    } catch (const ToolError& error) {
        EXPECT_EQ(error, ToolError::launchFailed(tool, "Exec format error"));
        EXPECT_EQ(error.message().key, "core.system.tool.launchFailed");
        EXPECT_EQ(error.description(), "Could not launch " + tool.path + ": Exec format error");
        EXPECT_EQ(error.message().arguments(), (std::vector{LocalizedMessage::Argument::text(tool.path),
                                                            LocalizedMessage::Argument::text("Exec format error")}));
    }
}

TEST_F(ToolRunnerTest, ToolErrorsCompareByCasePathAndDescription) {
    const ToolPath a{"/a"};
    EXPECT_EQ(ToolError::notInstalled(a), ToolError::notInstalled(ToolPath{"/a"}));
    EXPECT_NE(ToolError::notInstalled(a), ToolError::notInstalled(ToolPath{"/b"}));
    // An empty description does not make a launch failure equal to a missing tool: the case is
    // compared too.
    EXPECT_NE(ToolError::notInstalled(a), ToolError::launchFailed(a, ""));
    EXPECT_NE(ToolError::launchFailed(a, "x"), ToolError::launchFailed(a, "y"));
}

TEST_F(ToolRunnerTest, ASilentToolGivesEmptyOutputs) {
    const auto result = runner.run(ToolPath{"/bin/true"}, {}, 5);
    EXPECT_TRUE(result.succeeded());
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.stdout_.empty());
    EXPECT_TRUE(result.stderr_.empty());
    EXPECT_EQ(result.stdoutText(), "");
    EXPECT_EQ(result.stderrText(), "");
    EXPECT_GE(result.duration, 0.0);
}

TEST_F(ToolRunnerTest, KeepsBothOutputsApartAndReportsTheExitStatus) {
    FakeTool tool(tree.path("bin/tool"));
    tool.withStdout("out\n").withStderr("err\n").withExitCode(3).install();
    const auto result = runner.run(ToolPath{tool.path()}, {}, 5);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(text(result.stdout_), "out\n");
    EXPECT_EQ(text(result.stderr_), "err\n");
}

TEST_F(ToolRunnerTest, KeepsInvalidUtf8AsBytesAndShowsReplacementCharactersInText) {
    FakeTool tool(tree.path("bin/tool"));
    // The literal is split because b is a hexadecimal digit: written together, "\xffb" would be
    // read as one escape. The expected text below is split for the same reason.
    tool.withStdout(
            "a\xff"
            "b")
        .withStderr("\xc3")
        .install();
    const auto result = runner.run(ToolPath{tool.path()}, {}, 5);
    EXPECT_EQ(result.stdout_, (std::vector<std::uint8_t>{'a', 0xff, 'b'}));
    EXPECT_EQ(result.stdoutText(),
              "a\xEF\xBF\xBD"
              "b");
    // A lead byte cut off by the end of the output becomes one U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(result.stderrText(), "\xEF\xBF\xBD");
}

TEST_F(ToolRunnerTest, PassesArgumentsUnchangedWithoutAShell) {
    FakeTool tool(tree.path("bin/tool"));
    tool.recordingCalls().install();
    // A shell would change each of these if they were pasted into a command line: it would split
    // at the space, expand $HOME and *, drop the empty argument, end the command at the semicolon
    // and strip the quotes.
    const std::vector<std::string> arguments{"two words", "$HOME", "*", "", "a;b", "'quoted'"};
    runner.run(ToolPath{tool.path()}, arguments, 5);
    EXPECT_EQ(tool.calls(), std::vector<std::vector<std::string>>{arguments});
}

TEST_F(ToolRunnerTest, TheToolSeesOnlyTheFixedEnvironment) {
    const ScopedEnvironment home("HOME", "/home/fixture");
    const ScopedEnvironment secret("QUILLMOOR_TEST_SECRET", "leak");
    const auto result = runner.run(ToolPath{"/usr/bin/env"}, {}, 5);
    // Comparing the whole set shows that nothing else comes through. HOME is the one value here
    // that follows the caller; PATH and LANG are fixed.
    EXPECT_EQ(lines(result.stdoutText()),
              (std::set<std::string>{"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "HOME=/home/fixture", "LANG=en_US.UTF-8"}));
}

TEST_F(ToolRunnerTest, ACallerWithoutHomeGivesTheToolTheRootFolder) {
    const ScopedEnvironment home("HOME", nullptr);
    const auto result = runner.run(ToolPath{"/usr/bin/env"}, {}, 5);
    EXPECT_EQ(lines(result.stdoutText()),
              (std::set<std::string>{"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "HOME=/", "LANG=en_US.UTF-8"}));
}

TEST_F(ToolRunnerTest, StandardInputIsTheNullDevice) {
    // readlink names what descriptor 0 refers to. cat then ends at once because the null device
    // gives end of file; on an open terminal or pipe it would wait until the time-out.
    const auto tool = script(tree, "stdin", "readlink /proc/self/fd/0\ncat\n");
    const auto result = runner.run(tool, {}, 5);
    EXPECT_EQ(result.stdoutText(), "/dev/null\n");
    EXPECT_FALSE(result.timedOut);
}

TEST_F(ToolRunnerTest, TheToolInheritsNoOtherDescriptor) {
    // Inheritable, and at a number the shell running the script does not use for itself.
    const FileDescriptor held(
        ::fcntl(FileDescriptor(::open(tree.file("held", "x").c_str(), O_RDONLY)).get(), F_DUPFD, 100));
    // F_DUPFD gives the lowest free number from 100 upwards and leaves close-on-exec off, so
    // nothing but the runner keeps the descriptor from the tool. The assertion makes sure it
    // really is 100, the number looked for below.
    ASSERT_EQ(held.get(), 100);
    // $$ is the pid of the shell running the script, so the listing shows that shell's descriptors
    // and not those of ls.
    const auto tool = script(tree, "fds", "ls /proc/$$/fd\n");
    const auto listed = lines(runner.run(tool, {}, 5).stdoutText());
    EXPECT_EQ(listed.count("100"), 0u);
    EXPECT_TRUE(listed.contains("0") && listed.contains("1") && listed.contains("2"));
}

TEST_F(ToolRunnerTest, TheToolStartsWithDefaultSignalHandlingEvenWhenTheCallerIgnoresSigterm) {
    struct sigaction ignore {};
    struct sigaction previous {};
    // An ignored signal stays ignored across exec. Without a reset to the default in the child,
    // the tool would inherit this, pay no attention to the runner's SIGTERM and sleep out its 10
    // seconds.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &previous);
    FakeTool tool(tree.path("bin/slow"));
    tool.withDelay(10s).install();
    const auto result = runner.run(ToolPath{tool.path()}, {}, 0.2);
    ::sigaction(SIGTERM, &previous, nullptr);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, SIGTERM);
}

TEST_F(ToolRunnerTest, ATimeOutSendsSigtermAndKeepsWhatTheToolWroteBeforeAndAfter) {
    // The shell runs a trap at once while it is in `wait`, but would put it off until a foreground
    // sleep ended, so the sleep goes to the background. Its streams are redirected so that the
    // helper does not hold the runner's pipes open. On SIGTERM the trap ends the helper, writes to
    // both streams and exits with 7.
    const auto tool = script(tree, "slow",
                             "sleep 10 </dev/null >/dev/null 2>&1 &\n"
                             "helper=$!\n"
                             "trap 'kill $helper; echo after; echo late >&2; exit 7' TERM\n"
                             "echo before\n"
                             "wait $helper\n");
    const auto result = runner.run(tool, {}, 0.3);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    // The status the tool chose for itself is kept after a time-out, but even a tidy exit does not
    // count as success once timedOut is set.
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(result.stdoutText(), "before\nafter\n");
    EXPECT_EQ(result.stderrText(), "late\n");
    EXPECT_GE(result.duration, 0.3);
    // The helper sleeps for 10 seconds, so a run below 5 was ended by the signal; the wide margin
    // leaves room for a slow machine.
    EXPECT_LT(result.duration, 5.0);
}

TEST_F(ToolRunnerTest, ATimedOutToolKilledBySigtermReportsTheSignal) {
    FakeTool tool(tree.path("bin/slow"));
    tool.withDelay(10s).withStdout("never\n").install();
    const auto result = runner.run(ToolPath{tool.path()}, {}, 0.2);
    EXPECT_TRUE(result.timedOut);
    // A tool ended by a signal reports the signal's number as its exit code, 15 for SIGTERM on
    // Linux. The number alone does not tell this from a tool that exited with 15 by itself.
    EXPECT_EQ(result.exitCode, SIGTERM);
    EXPECT_TRUE(result.stdout_.empty());
    EXPECT_LT(result.duration, 5.0);
}

TEST_F(ToolRunnerTest, TimeOutsBelowATenthOfASecondOrNotANumberWaitATenth) {
    FakeTool tool(tree.path("bin/slow"));
    tool.withDelay(10s).install();
    // NaN makes every ordered comparison false, so a plain test for "less than 0.1" would let it
    // through. The lower bound on the duration below checks that the tenth of a second was really
    // waited.
    for (const double timeout :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(timeout);
        const auto result = runner.run(ToolPath{tool.path()}, {}, timeout);
        EXPECT_TRUE(result.timedOut);
        EXPECT_GE(result.duration, 0.1);
        EXPECT_LT(result.duration, 5.0);
    }
}

TEST_F(ToolRunnerTest, AToolThatEndsInTimeIsNeverMarkedOrSignalled) {
    // A signal would leave two traces through the trap, the line "signalled" and status 9, so the
    // plain "done" and success below show that none arrived.
    const auto tool = script(tree, "quick", "trap 'echo signalled; exit 9' TERM\nsleep 0.3\necho done\n");
    const auto result = runner.run(tool, {}, 3.0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.stdoutText(), "done\n");
}

TEST_F(ToolRunnerTest, LargeOutputsOnBothStreamsArriveCompleteAndInOrder) {
    // Each stream carries about 2.7 MB, far more than a pipe holds by default. A runner that read
    // one stream to its end before the other would hang: the second writer blocks on its full
    // pipe, and the script waits for that writer while keeping the first stream open.
    const auto tool = script(tree, "chatty", "seq 1 400000 >&2 &\nseq 1 400000\nwait\n");
    std::string expected;
    for (int number = 1; number <= 400000; ++number) expected += std::to_string(number) + "\n";
    ASSERT_GT(expected.size(), 2'000'000u);
    const auto result = runner.run(tool, {}, 30);
    EXPECT_FALSE(result.timedOut);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of numbers.
    EXPECT_TRUE(text(result.stdout_) == expected);
    EXPECT_TRUE(text(result.stderr_) == expected);
}

// A named pipe the test holds open at both ends, so that a tool opens it at once: a tool's
// `read` waits for the test's line, and the test can wait for a tool's line.
class Signal {
public:
    // On Linux, opening a named pipe for reading and writing does not wait for a peer, so the
    // constructor returns at once. O_CLOEXEC keeps the tools from inheriting this end.
    explicit Signal(const std::filesystem::path& fifo)
        : path_(fifo.string()), fd_(::open(fifo.c_str(), O_RDWR | O_CLOEXEC)) {}

    const std::string& path() const { return path_; }
    void send() const { EXPECT_EQ(::write(fd_.get(), "\n", 1), 1); }
    // Whether a tool wrote a line within `limit`; the limit only ends a failing test.
    bool received(std::chrono::milliseconds limit) const {
        // One byte is enough to take the whole message, since the tools send the bare newline of
        // an `echo` without arguments. A time-out or a failing poll gives false and reads nothing,
        // so this does not block past the limit.
        pollfd ready{fd_.get(), POLLIN, 0};
        char line = 0;
        return ::poll(&ready, 1, static_cast<int>(limit.count())) == 1 && ::read(fd_.get(), &line, 1) == 1;
    }

private:
    std::string path_;
    FileDescriptor fd_;
};

// The other tool starts while the quick one runs, and runs on after it ended: the quick run ends
// with its tool, whatever the other holds open.
TEST_F(ToolRunnerTest, OverlappingRunsDoNotHoldEachOthersOutputOpen) {
    // The pipes fix the order: the quick tool reports that it runs and waits, the other tool's
    // first line lets it go on and end, and the other tool then stays until the test sends
    // `release`.
    const Signal quickRunning(tree.fifo("quick-running"));
    const Signal otherStarted(tree.fifo("other-started"));
    const Signal release(tree.fifo("release"));
    const auto quickTool = script(
        tree, "quick", "echo hi\necho > '" + quickRunning.path() + "'\nread line < '" + otherStarted.path() + "'\n");
    const auto otherTool =
        script(tree, "other", "echo > '" + otherStarted.path() + "'\nread line < '" + release.path() + "'\n");
    auto quickRun = std::async(std::launch::async, [&] { return runner.run(quickTool, {}, 10); });
    ASSERT_TRUE(quickRunning.received(10s));
    auto otherRun = std::async(std::launch::async, [&] { return runner.run(otherTool, {}, 10); });
    // Had the other tool inherited the write end of the quick tool's output, the quick run would
    // see no end of file before `release`, which is sent only after this wait. A failed
    // expectation does not return here, so the release still goes out and the other tool can end.
    EXPECT_EQ(quickRun.wait_for(10s), std::future_status::ready) << "the quick run waited for the other tool";
    release.send();
    EXPECT_EQ(quickRun.get().stdoutText(), "hi\n");
    EXPECT_TRUE(otherRun.get().succeeded());
}

TEST(ToolPath, DockerIsLookedForAtTheFixedPlacesInOrder) {
    EXPECT_EQ(ToolPath::dockerCandidates(),
              (std::vector{ToolPath{"/usr/local/bin/docker"}, ToolPath{"/opt/homebrew/bin/docker"}}));
}

TEST(ToolPath, TheFirstInstalledCandidateWins) {
    FixtureTree tree;
    const ToolPath first{tree.path("first/docker")};
    const ToolPath second{tree.path("second/docker")};
    EXPECT_EQ(ToolPath::firstInstalled({first, second}), std::nullopt);

    FakeTool(second.path).install();
    // The first candidate now exists but cannot be executed, so the search passes over it. Once a
    // tool is installed at that same path, it wins by its place in the list.
    tree.file("first/docker", "not executable");
    EXPECT_EQ(ToolPath::firstInstalled({first, second}), second);

    FakeTool(first.path).install();
    EXPECT_EQ(ToolPath::firstInstalled({first, second}), first);
}

TEST(ToolPath, FollowsSymbolicLinksToTheExecutable) {
    FixtureTree tree;
    FakeTool(tree.path("real/docker")).install();
    tree.symlink("linked/docker", tree.path("real/docker"));
    // A link without a target gives false, not an error.
    tree.symlink("dangling/docker", tree.path("nowhere"));
    EXPECT_TRUE(ToolPath{tree.path("linked/docker")}.isExecutableFile());
    EXPECT_FALSE(ToolPath{tree.path("dangling/docker")}.isExecutableFile());
}

TEST(ToolPath, JsonFormIsAnObjectWithThePath) {
    // The encoder writes each slash as \/ and the decoder also takes plain slashes, as the next
    // line shows, so the two texts differ in form but not in meaning.
    EXPECT_EQ(json::Encoder::plain().text(ToolPath::xcrun), R"({"path":"\/usr\/bin\/xcrun"})");
    EXPECT_EQ(json::Decoder::plain().read<ToolPath>(R"({"path":"/usr/bin/bsdtar"})"), ToolPath::bsdtar);
}

}  // namespace
}  // namespace qm
