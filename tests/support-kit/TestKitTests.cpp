/*
 * Puts the shared test helpers through real system calls and real processes rather than mocks. The
 * fixture tests build a tree, then look at it with lstat and plain reads; the child tests run a
 * body in another process and judge the outcome it brings back; the tool tests install a script,
 * spawn it and compare its captured output. The three local helpers, lstatOf, readFile and
 * runTool, do that looking without going through the classes under test. Some state is
 * process-wide, namely the umask and the current number formatter, so the tests that change it put
 * something back before they end.
 */
#include "core/base/FileDescriptor.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/NumberedFolder.h"
#include "support/PinnedNumberFormat.h"
#include "support/UnprivilegedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; the spawns below pass it on so that tools inherit
// this process's environment.
extern char** environ;

namespace qm::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Calls = std::vector<std::vector<std::string>>;

// Examines a link itself rather than its target. A failure is recorded without stopping the test,
// and the caller then gets an all-zero status, whose type matches no kind of entry.
struct stat lstatOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        ADD_FAILURE() << "lstat " << path << ": " << std::strerror(errno);
    }
    return status;
}

// Reads bytes unchanged, NULs included. A file that cannot be opened gives an empty string, not an
// error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets the umask for one test, so that modes can be shown not to depend on it.
class UmaskScope {
public:
    // One call to umask both installs the new mask and returns the old one, which is the only way
    // POSIX offers to read it.
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    // A copy would restore the old mask a second time, perhaps after another scope had set its
    // own.
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

TEST(FixtureTree, MakesEveryKindOfEntryWithFixedModes) {
    // With 077 in force, a file created with 0666 would end up 0600 and a folder created with 0777
    // would end up 0700, so the modes expected below appear only if they are set explicitly.
    // Declared before the tree, it also covers the making of the root and the tree's removal.
    const UmaskScope strictUmask(077);
    FixtureTree tree;
    // The nonzero nanoseconds reveal a time cut down to seconds or microseconds on its way to the
    // file.
    const auto mtime = std::chrono::sys_days{std::chrono::year{2021} / 3 / 14} + 15h + 9min + 26s + 535897932ns;
    tree.file("deep/sized.bin", 200'000, mtime);
    tree.file("deep/text.txt", "hello\n");
    tree.folder("empty/inner");
    tree.symlink("links/dangling", "../nowhere");
    tree.hardLink("links/second-name", "deep/text.txt");
    tree.fifo("pipe");

    struct Case {
        const char* rel;
        mode_t type;
        mode_t permissions;
    };
    // The empty path is the root of the tree. "deep" and "empty" are never asked for by
    // themselves, so they show that implied parent folders get the fixed mode too.
    const Case cases[] = {
        {"", S_IFDIR, 0755},
        {"deep", S_IFDIR, 0755},
        {"deep/sized.bin", S_IFREG, 0644},
        {"deep/text.txt", S_IFREG, 0644},
        {"empty", S_IFDIR, 0755},
        {"empty/inner", S_IFDIR, 0755},
        {"links/second-name", S_IFREG, 0644},
        {"pipe", S_IFIFO, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        const struct stat status = lstatOf(tree.path(c.rel));
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
        // The mask 07777 takes in the setuid, setgid and sticky bits, so a stray one fails the
        // comparison as well.
        EXPECT_EQ(status.st_mode & 07777, c.permissions);
    }

    EXPECT_TRUE(tree.path().is_absolute());
    // Equality with the canonical path means that no component is a link, so tests may compare
    // paths as text even when the temporary folder is reached through one.
    EXPECT_EQ(tree.path(), fs::canonical(tree.path()));

    const struct stat sized = lstatOf(tree.path("deep/sized.bin"));
    EXPECT_EQ(sized.st_size, 200'000);
    // A file given only by size is filled with the letter x.
    EXPECT_EQ(readFile(tree.path("deep/sized.bin")), std::string(200'000, 'x'));
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch());
    // The count splits into whole seconds and a remainder, here 535897932. Plain division is
    // enough because the date lies after 1970; a negative count would give a negative remainder.
    EXPECT_EQ(sized.st_mtim.tv_sec, sinceEpoch.count() / 1'000'000'000);
    EXPECT_EQ(sized.st_mtim.tv_nsec, sinceEpoch.count() % 1'000'000'000);

    EXPECT_EQ(readFile(tree.path("deep/text.txt")), "hello\n");
    EXPECT_EQ(lstatOf(tree.path("links/dangling")).st_mode & S_IFMT, S_IFLNK);
    EXPECT_EQ(fs::read_symlink(tree.path("links/dangling")), "../nowhere");
    const struct stat original = lstatOf(tree.path("deep/text.txt"));
    const struct stat second = lstatOf(tree.path("links/second-name"));
    // The same inode under both names proves a hard link; a copy would have the same text but its
    // own inode and a link count of 1.
    EXPECT_EQ(second.st_ino, original.st_ino);
    EXPECT_EQ(second.st_nlink, 2u);

    // Writing in place keeps the inode, so the other name shows the new text. Writing a new file
    // and renaming it over this one would leave the old text there.
    tree.file("deep/text.txt", "shorter");
    EXPECT_EQ(readFile(tree.path("links/second-name")), "shorter") << "overwriting keeps the file";
}

TEST(FixtureTree, ChangesTimesAndModesOfExistingEntries) {
    FixtureTree tree;
    // The two dates differ, so a change that followed the link to its target would show in the
    // last of the three time checks.
    const auto targetTime = std::chrono::sys_days{std::chrono::year{2019} / 1 / 1};
    const auto linkTime = std::chrono::sys_days{std::chrono::year{2001} / 9 / 9};
    tree.file("target.txt", 1, targetTime);
    tree.symlink("link", "target.txt");
    tree.folder("folder");

    tree.setModificationTime("link", linkTime);
    tree.setModificationTime("folder", linkTime);
    const auto seconds = [](auto time) { return std::chrono::system_clock::to_time_t(time); };
    EXPECT_EQ(lstatOf(tree.path("link")).st_mtim.tv_sec, seconds(linkTime));
    EXPECT_EQ(lstatOf(tree.path("folder")).st_mtim.tv_sec, seconds(linkTime));
    EXPECT_EQ(lstatOf(tree.path("target.txt")).st_mtim.tv_sec, seconds(targetTime)) << "the link's target moved";

    tree.chmod("target.txt", 0600);
    tree.chmod("folder", 0711);
    EXPECT_EQ(lstatOf(tree.path("target.txt")).st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(tree.path("folder")).st_mode & 07777, 0711u);
    // On Linux, chmod on a link changes the target instead, so the tree has to refuse it; the
    // check after this one shows that the target kept its 0600.
    EXPECT_THROW(tree.chmod("link", 0600), std::invalid_argument);
    EXPECT_EQ(lstatOf(tree.path("target.txt")).st_mode & 07777, 0600u);
}

TEST(FixtureTree, RefusesPathsOutsideTheTree) {
    // Links point into a second tree, never at a real folder, in case removal ever follows them.
    FixtureTree outside;
    // Declared after the outer tree and so destroyed before it: the link's target still exists
    // while this tree is being removed.
    FixtureTree tree;
    tree.symlink("escape", outside.path());
    // Four ways out: an absolute path, a leading "..", a path that goes down one level and up two,
    // and a link inside the tree that leads elsewhere.
    const std::string rels[] = {(outside.path() / "absolute").string(), "../outside", "a/../../outside",
                                "escape/through-link"};
    for (const std::string& rel : rels) {
        SCOPED_TRACE(rel);
        EXPECT_ANY_THROW(tree.file(fs::path(rel) / "file", "x"));
        EXPECT_ANY_THROW(tree.folder(rel));
    }
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

// Runs as an unprivileged user where it can, since root would remove folders without access
// anyway; the tree must open them up itself.
TEST(FixtureTree, RemovesItselfWholeButNotWhatLinksPointTo) {
    FixtureTree outside;
    // Mode 01777 lets a child with another uid create entries here, while the sticky bit stops it
    // from removing those of other owners.
    outside.chmod({}, 01777);  // the child makes its tree in here
    const fs::path canary = outside.file("keep/canary.txt", "still here");
    const fs::path keptFolder = outside.folder("keep/folder");
    outside.file("keep/folder/inner.txt", "inner");

    // The body only returns a word, and the parent does the checking: a failed expectation inside
    // the child process would not count in the parent's test result.
    const auto outcome = UnprivilegedChild{}.run([&] {
        ::setenv("TMPDIR", outside.path().c_str(), 1);
        // Kept outside the inner block so that the path can still be examined once the tree's
        // destructor has run.
        fs::path root;
        {
            FixtureTree tree;
            root = tree.path();
            tree.file("locked/deeper/data.bin", 4096);
            tree.file("locked/unreadable.txt", "secret");
            tree.symlink("locked/to-canary", canary);
            tree.symlink("to-folder", keptFolder);
            tree.symlink("to-folder-slash", keptFolder.string() + "/");
            tree.hardLink("second-name", "locked/unreadable.txt");
            tree.fifo("pipe");
            tree.file("write-only/file", 1);
            tree.file("read-only/file", 1);
            // Modes are taken away from the inside out. Once "locked" has mode 0, an unprivileged
            // process can no longer reach what lies below it to change it.
            tree.chmod("locked/unreadable.txt", 0);
            tree.chmod("locked/deeper", 0);
            tree.chmod("locked", 0);
            // Mode 0300 allows removing entries but not listing them, and 0500 allows listing but
            // not removing, so each folder blocks a different step of the removal.
            tree.chmod("write-only", 0300);
            tree.chmod("read-only", 0500);
        }
        std::error_code error;
        // The status of the path itself is asked for without throwing. Anything but a clear "not
        // found", including a failed lookup, is reported as left behind.
        return fs::symlink_status(root, error).type() == fs::file_type::not_found ? std::string("removed")
                                                                                  : "left behind: " + root.string();
    });

    // Checked first because a failed child brings back an empty value, while its failure text
    // tells what went wrong.
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "removed");
    EXPECT_EQ(readFile(canary), "still here");
    EXPECT_EQ(readFile(keptFolder / "inner.txt"), "inner");
}

// Random letters in a fixture's path can spell a word a protection rule looks for in folder
// names ("uad"), which would protect the whole fixture now and then.
TEST(FixtureTree, ItsFolderNameHoldsNoLetterBeyondItsPrefix) {
    FixtureTree outside;
    std::vector<std::string> names;
    for (int index = 0; index < 2; ++index) {
        const std::string folder = makeNumberedFolder(outside.path().string(), "quillmoor-test-");
        // Only the owner may enter a numbered folder when it is new, unlike the root of a
        // FixtureTree, which the first test expects at 0755.
        EXPECT_EQ(lstatOf(folder).st_mode & 07777, 0700u);
        names.push_back(fs::path(folder).filename().string());
    }
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), std::string("quillmoor-test-").size() + 12) << name;
        EXPECT_TRUE(name.starts_with("quillmoor-test-")) << name;
        // The prefix is 15 characters long, so the search starts at the first of the 12 that
        // follow and finds nothing when they are all digits.
        EXPECT_EQ(name.find_first_not_of("0123456789", 15), std::string::npos) << name;
    }
    EXPECT_NE(names[0], names[1]);

    FixtureTree tree;
    // The tree's own root must follow the same naming, not just the folders made directly.
    const std::string name = tree.path().filename().string();
    EXPECT_EQ(name.find_first_not_of("0123456789", 15), std::string::npos) << name;
}

TEST(UnprivilegedChild, IsDeniedWhatOnlyRootMayOpen) {
    if (!UnprivilegedChild::dropsPrivileges()) {
        GTEST_SKIP() << "only root can drop to another uid";
    }
    FixtureTree tree;
    const fs::path secret = tree.file("secret.txt", "for root");
    // The file belongs to root, and 0700 gives group and others nothing, so only the change of uid
    // can make the read below fail.
    tree.chmod("secret.txt", 0700);
    const fs::path shared = tree.file("shared.txt", "for all");

    const auto outcome = UnprivilegedChild{}.run([&] {
        const auto tryRead = [](const fs::path& path) -> std::string {
            const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            if (!fd.isOpen()) {
                // Spelled out so that the expected string does not depend on the wording of
                // strerror.
                return errno == EACCES ? "EACCES" : std::strerror(errno);
            }
            return readFile(path);
        };
        // With a size of 0, getgroups only counts the supplementary groups. It must say 0, since a
        // group kept from root could still grant access.
        return std::to_string(::getuid()) + " " + std::to_string(::getgid()) + " " +
               std::to_string(::getgroups(0, nullptr)) + " " + tryRead(secret) + " " + tryRead(shared);
    });

    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // In order: uid, gid, number of extra groups, the refused read of the secret file, and the
    // text of the shared one.
    EXPECT_EQ(outcome.value, "65534 65534 0 EACCES for all");
}

TEST(UnprivilegedChild, ReportsHowTheChildFailed) {
    struct Case {
        const char* name;
        std::function<std::string()> body;
        const char* expected;
        bool killedBySignal;
    };
    // The return types are written out because these bodies never return a value and would
    // otherwise be deduced as void. The last case matters most: exit status 0 alone must not pass
    // for success when the body never finished.
    const Case cases[] = {
        {"exception", []() -> std::string { throw std::runtime_error("broken fixture"); }, "broken fixture", false},
        {"crash", []() -> std::string { std::abort(); }, "signal 6", true},
        {"exit status", []() -> std::string { ::_exit(3); }, "status 3", false},
        {"exit without a result", []() -> std::string { ::_exit(0); }, "no result came back", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = UnprivilegedChild{}.run(c.body);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.value, "");
        EXPECT_NE(outcome.failure.find(c.expected), std::string::npos) << outcome.failure;
        EXPECT_EQ(WIFSIGNALED(outcome.waitStatus), c.killedBySignal);
    }
}

TEST(UnprivilegedChild, ReturnsLargeValuesWhole) {
    std::string large;
    // 3 MiB is far more than a Linux pipe holds by default, so a value sent through one arrives
    // whole only if the reader drains it while the child is still writing.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) {
        // The pattern holds NULs and bytes above 127, and its period of 251 does not divide evenly
        // into power-of-two blocks, so a lost or swapped block changes the content.
        large += static_cast<char>(i % 251);
    }
    const auto outcome = UnprivilegedChild{}.run([&] { return large; });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_TRUE(WIFEXITED(outcome.waitStatus) && WEXITSTATUS(outcome.waitStatus) == 0);
    // Compared inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of bytes.
    EXPECT_TRUE(outcome.value == large) << "got " << outcome.value.size() << " bytes";
}

struct ToolRun {
    // Stays -1, which no exit code can be, when the tool did not start or was killed by a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `tool` with exactly `arguments` (no shell in between), its output captured in `folder`.
ToolRun runTool(const fs::path& tool, const std::vector<std::string>& arguments, const fs::path& folder) {
    std::vector<std::string> argv{tool.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers refer to the strings inside argv, so they are taken only once it is complete; a
    // later insertion could move the strings and leave them dangling.
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    const fs::path out = folder / "out";
    const fs::path err = folder / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens its own output files, and O_TRUNC lets one folder serve run after run
    // without old output showing through.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    // posix_spawn returns its error number instead of setting errno, which is why strerror gets
    // the result itself.
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn " << tool << ": " << std::strerror(spawned);
        return run;
    }
    int status = 0;
    // The files are read only after this wait, when the tool has finished writing.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

TEST(FakeTool, ReplaysItsOutputAndExitCode) {
    struct Case {
        const char* name;
        std::string out;
        std::string err;
        int exitCode;
    };
    // The quotes, $HOME and backticks would change if the shell ever interpreted the text. The
    // last case gives its length, 5, because a string built from the bare literal would end at the
    // NUL.
    const Case cases[] = {
        {"silent success", "", "", 0},
        {"output and a warning", "line one\nline two\n", "warning: it's \"quoted\" $HOME `x`\n", 0},
        {"failure", "", "Error: no such image\n", 125},
        {"any bytes", std::string("a\0b\xff\n", 5), "", 1},
    };
    FixtureTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some case names contain spaces, so the script's path and those of its side files must
        // survive quoting too.
        const fs::path tool = tree.path(fs::path("bin") / c.name);
        FakeTool(tool).withStdout(c.out).withStderr(c.err).withExitCode(c.exitCode).install();
        EXPECT_EQ(lstatOf(tool).st_mode & 07777, 0755u);
        const ToolRun run = runTool(tool, {"--version"}, tree.folder("runs"));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(FakeTool, RecordsTheArgumentsOfEveryCall) {
    FixtureTree tree;
    FakeTool tool(tree.path("usr/bin/docker"));
    tool.withStdout("ok\n").recordingCalls().install();
    EXPECT_EQ(tool.calls(), Calls{});

    // This file comes into being only if a shell expands the $(touch ...) argument below instead
    // of passing it on as text.
    const fs::path injected = tree.path("injected");
    // The empty argument and the line break rule out a log split on spaces or lines, and the call
    // without arguments must still leave an entry of its own.
    const Calls made = {
        {"system", "df", "--format", "{{json .}}"},
        {"", "two words", "it's", "line\nbreak", "naïve", "$(touch " + injected.string() + ")"},
        {},
    };
    for (const auto& arguments : made) {
        EXPECT_EQ(runTool(tool.path(), arguments, tree.folder("runs")).out, "ok\n");
    }
    EXPECT_EQ(tool.calls(), made);
    EXPECT_FALSE(fs::exists(injected)) << "an argument was run as a command";

    tool.install();
    EXPECT_EQ(tool.calls(), Calls{}) << "installing again starts a new record";
}

TEST(FakeTool, AnswersCallsByTheirLeadingArguments) {
    FixtureTree tree;
    FakeTool tool(tree.path("bin/docker"));
    tool.withStdout("default\n")
        .replying({"container", "inspect"}, "{}\n")
        .replying({"rm"}, "", 1, "Error: No such container: x\n")
        .replying({"it's", "$HOME"}, "quoted\n")
        .install();
    // The prefix must match whole: {"container"} is one argument short of its reply and {"image",
    // "inspect"} differs in the first word, so both get the default, while arguments after the
    // prefix are ignored.
    const struct {
        std::vector<std::string> arguments;
        std::string out, err;
        int exitCode;
    } cases[] = {
        {{"container", "inspect", "--format", "{{json .}}", "abc"}, "{}\n", "", 0},
        {{"container"}, "default\n", "", 0},
        {{"rm", "abc"}, "", "Error: No such container: x\n", 1},
        {{"it's", "$HOME"}, "quoted\n", "", 0},
        {{"image", "inspect"}, "default\n", "", 0},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(tool.path(), c.arguments, tree.folder("runs"));
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

TEST(FakeTool, SleepsBeforeAnsweringWithoutHoldingItsOutputWhenKilled) {
    FixtureTree tree;
    // The path is copied here because install returns a reference into the temporary FakeTool,
    // which is gone after this statement.
    const fs::path slow = FakeTool(tree.path("slow")).withStdout("late\n").withDelay(300ms).install();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runTool(slow, {}, tree.path()).out, "late\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

    // A caller that kills a hanging tool must see its output pipe close, not wait for the sleep.
    const fs::path hanging = FakeTool(tree.path("hanging")).withStdout("never\n").withDelay(30s).install();
    std::array<int, 2> ends{};
    // Close-on-exec keeps both ends out of the spawned tool; only the copy that dup2 places on
    // descriptor 1 survives, since dup2 clears the flag there.
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    const FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    std::string path = hanging.string();
    std::array<char*, 2> argv{path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, hanging.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    // A pipe reports its end only when no write descriptor is left, so the read below would wait
    // forever if the parent kept this one.
    writeEnd.reset();
    std::this_thread::sleep_for(200ms);  // let the script reach its sleep
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    std::array<char, 64> buffer{};
    // Returns 0 at the end of the pipe; a positive count would mean that the tool had written its
    // text.
    EXPECT_EQ(::read(readEnd.get(), buffer.data(), buffer.size()), 0);
    // If the sleep had inherited the pipe, the read would last for most of its 30 seconds, well
    // past this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 10s);
    // Reaps the killed tool so that it does not stay behind as a zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(PinnedNumberFormat, PinsEnglishGroupingForItsScopeOnly) {
    struct Plain final : NumberFormatter {
        std::string grouped(std::int64_t value) const override { return "plain " + std::to_string(value); }
    };
    // The word "plain" makes this formatter's output unmistakable, so the check after the block
    // proves that this very formatter came back and not some default.
    setCurrentNumberFormatter(std::make_shared<const Plain>());
    {
        const PinnedNumberFormat pinned;
        EXPECT_EQ(currentNumberFormatter()->grouped(20'000), "20,000");
        EXPECT_EQ(currentNumberFormatter()->grouped(-1'234'567), "-1,234,567");
    }
    EXPECT_EQ(currentNumberFormatter()->grouped(20'000), "plain 20000");
    // The current formatter outlives the test, so Plain must not be left in place for the tests
    // that follow.
    setCurrentNumberFormatter(nullptr);
}

}  // namespace
}  // namespace qm::testing
