/*
 * Checks process inspection in two settings: against scripted tables, where a value or an errno is
 * chosen for a reading, and against the live /proc, with children forked for the purpose. Scripted
 * rows become a ProcCalls that a SystemProcessInspector is built on, so its snapshot, file use and
 * folder search run without real processes. The live tests hold their children with pipes or a
 * sleep, look at them in a known state, then kill and reap them. Where a user without rights over
 * others is needed, the body runs in an UnprivilegedChild and returns a string that the test
 * compares afterwards. The closing tests cover an inspector with fixed data and the operations
 * inherited by one that supplies just a list.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/system/ExecutableLinks.h"
#include "core/system/StaticProcessInspector.h"
#include "core/system/SystemProcessInspector.h"
#include "support/Eventually.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::UnprivilegedChild;

// One process of a scripted process table: what each reading of it answers.
struct ScriptedProcess {
    std::int32_t pid = 0;
    ProcAnswer<ProcessStatus> status;
    ProcAnswer<std::string> executable;
    // These defaults describe a process that sits in the root folder with nothing open, so a test
    // sets just the readings it is about.
    ProcAnswer<std::string> workingDirectory{std::string("/"), 0};
    ProcAnswer<std::vector<int>> descriptors{std::vector<int>{}, 0};
    // Keyed by descriptor number. A number that is listed in `descriptors` but has no entry here
    // answers EBADF, like a descriptor closed between the listing and the read.
    std::map<int, ProcAnswer<std::string>> descriptorPaths;
};

// `error` is an errno value, and which one matters: the tests expect ESRCH to mean that the
// process has ended, while EACCES and EPERM mean that the reading was refused.
template <class T>
ProcAnswer<T> failure(int error) {
    return ProcAnswer<T>::failure(error);
}

// The parent pid is always 1 and the kernel thread flag is off; a test that needs a kernel thread
// sets the flag through `status.value` afterwards. The default user 501 is the one listed() uses
// too.
ScriptedProcess scripted(std::int32_t pid, std::string shortName, ProcAnswer<std::string> executable,
                         std::uint32_t uid = 501) {
    ScriptedProcess process;
    process.pid = pid;
    process.status = {ProcessStatus{1, uid, std::move(shortName), false}, 0};
    process.executable = std::move(executable);
    return process;
}

ProcAnswer<std::string> path(std::string text) { return {std::move(text), 0}; }

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which does not look into an unnamed namespace; there, a failed comparison would not
// print these words. The variant holds one alternative at a time, so at most one branch writes.
void PrintTo(const FileUse& use, std::ostream* out) {
    if (std::holds_alternative<FileUse::Unused>(use.value)) *out << "unused";
    if (const auto* used = std::get_if<FileUse::Used>(&use.value)) *out << "used by " << used->by << " " << used->pid;
    if (const auto* unobservable = std::get_if<FileUse::Unobservable>(&use.value)) {
        *out << "unobservable: " << unobservable->message.english;
    }
}

namespace {

// Readings that answer from a fixed table, in its order; unknown pids have ended.
ProcCalls scriptedCalls(std::vector<ScriptedProcess> table, int listError = 0) {
    // The lambdas below outlive this function and may be copied along with the ProcCalls, so they
    // share ownership of one table. The pointers that `find` returns stay valid because the vector
    // is not changed after this line.
    auto shared = std::make_shared<std::vector<ScriptedProcess>>(std::move(table));
    const auto find = [shared](std::int32_t pid) -> const ScriptedProcess* {
        for (const auto& process : *shared) {
            if (process.pid == pid) return &process;
        }
        // Null means that the pid is not in the table; each reading by pid below turns it into
        // ESRCH.
        return nullptr;
    };
    ProcCalls calls;
    // A nonzero `listError` fails the listing alone: the readings by pid still answer from the
    // table.
    calls.processIDs = [shared, listError]() -> ProcAnswer<std::vector<std::int32_t>> {
        if (listError != 0) return failure<std::vector<std::int32_t>>(listError);
        std::vector<std::int32_t> ids;
        for (const auto& process : *shared) ids.push_back(process.pid);
        return {ids, 0};
    };
    calls.status = [find](std::int32_t pid) {
        const auto* process = find(pid);
        return process ? process->status : failure<ProcessStatus>(ESRCH);
    };
    calls.executablePath = [find](std::int32_t pid) {
        const auto* process = find(pid);
        return process ? process->executable : failure<std::string>(ESRCH);
    };
    calls.workingDirectory = [find](std::int32_t pid) {
        const auto* process = find(pid);
        return process ? process->workingDirectory : failure<std::string>(ESRCH);
    };
    calls.descriptors = [find](std::int32_t pid) {
        const auto* process = find(pid);
        return process ? process->descriptors : failure<std::vector<int>>(ESRCH);
    };
    calls.descriptorPath = [find](std::int32_t pid, int descriptor) {
        const auto* process = find(pid);
        if (!process) return failure<std::string>(ESRCH);
        const auto found = process->descriptorPaths.find(descriptor);
        // Two absences are kept apart: a missing process answered ESRCH above, while a missing
        // descriptor of a process that is there answers EBADF.
        return found == process->descriptorPaths.end() ? failure<std::string>(EBADF) : found->second;
    };
    return calls;
}

// Builds an entry by hand, with the parent pid 1 and user 501 that scripted() gives by default.
// Without an executable it is a process whose path is not known.
RunningProcess listed(std::int32_t pid, std::string name, std::optional<std::string> executable = std::nullopt) {
    return RunningProcess{pid, 1, 501, std::move(name), std::move(executable)};
}

// --- the snapshot ------------------------------------------------------------------------

TEST(SystemProcessInspectorSnapshot, ListsEveryProcessWithAPositivePidInTableOrder) {
    // A kernel thread has no program file, so its executable link fails with ENOENT. That must not
    // count as a gap in the list, unlike a path that was refused.
    auto kernelThread = scripted(2, "kthreadd", failure<std::string>(ENOENT), 0);
    kernelThread.status.value->isKernelThread = true;
    const SystemProcessInspector inspector(scriptedCalls({
        scripted(0, "kernel", path("/kernel")),
        scripted(300, "zsh", path("/bin/zsh")),
        kernelThread,
        scripted(12, "Finder", path("/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"), 0),
    }));
    const auto snapshot = inspector.snapshot();
    EXPECT_EQ(
        snapshot.processes,
        (std::vector<RunningProcess>{
            RunningProcess{300, 1, 501, "zsh", "/bin/zsh"},
            RunningProcess{12, 1, 0, "Finder", "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"}}));
    // Pid 0 and the kernel thread are left out by rule and not because a reading was refused, so
    // the list still counts as complete.
    EXPECT_EQ(snapshot.observation, ProcessObservation::complete());
    EXPECT_EQ(inspector.runningProcesses(), snapshot.processes);
}

TEST(SystemProcessInspectorSnapshot, ProcessesWithoutAReadablePathKeepTheirShortNameAndMakeTheListPartial) {
    // This row has a readable path, yet without its status there is no entry to build, so the
    // process is missing from the list and counts towards the partial result.
    auto unreadableStatus = scripted(9, "hidden", path("/x"));
    unreadableStatus.status = failure<ProcessStatus>(EACCES);
    const SystemProcessInspector inspector(scriptedCalls({
        scripted(1, "launchd", failure<std::string>(EACCES), 0),
        scripted(2, "ended", failure<std::string>(ESRCH)),
        scripted(3, "odd", path("/usr/bin/")),
        scripted(4, "bytes", path("/opt/caf\xe9")),
        unreadableStatus,
    }));
    const auto snapshot = inspector.snapshot();
    // A name is the last component of the path where there is one: pid 4 is named after its file
    // and not "bytes". "/usr/bin/" ends in a slash and leaves no last component, so "odd" stays.
    // The lone byte E9 is not valid UTF-8 and turns into U+FFFD, the bytes EF BF BD, in both name
    // and path.
    EXPECT_EQ(snapshot.processes,
              (std::vector<RunningProcess>{RunningProcess{1, 1, 0, "launchd", std::nullopt},
                                           RunningProcess{3, 1, 501, "odd", "/usr/bin/"},
                                           RunningProcess{4, 1, 501, "caf\xEF\xBF\xBD", "/opt/caf\xEF\xBF\xBD"}}));
    // The two are pid 1, whose path was refused, and pid 9, whose status was. Pid 2 answered
    // ESRCH: it has ended, so leaving it out is no gap.
    EXPECT_EQ(snapshot.observation, ProcessObservation::partial(2));
}

TEST(SystemProcessInspectorSnapshot, AnUnreadableTableIsUnavailableAndEmpty) {
    // The one row is readable, so the empty result below can come only from the failed listing.
    const SystemProcessInspector inspector(scriptedCalls({scripted(1, "init", path("/sbin/init"))}, EACCES));
    const auto snapshot = inspector.snapshot();
    EXPECT_TRUE(snapshot.processes.empty());
    const auto* unavailable = std::get_if<ProcessObservation::Unavailable>(&snapshot.observation.value);
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->message.key, "core.system.process.listUnreadable");
    EXPECT_EQ(unavailable->message.english, "the process list could not be read (Permission denied)");
}

// --- file use from scripted readings -------------------------------------------------------

ScriptedProcess using_(std::int32_t pid, std::string name, std::string workingDirectory,
                       std::map<int, ProcAnswer<std::string>> descriptors = {}) {
    // The program path is /bin/ followed by the pid, such as /bin/21. Cases that ask about "/"
    // still expect unused although that path lies below it: file use goes by working directory and
    // open descriptors, not by the program itself.
    auto process = scripted(pid, std::move(name), path("/bin/" + std::to_string(pid)));
    process.workingDirectory = path(std::move(workingDirectory));
    std::vector<int> numbers;
    // A std::map is walked in ascending key order, so descriptors are listed from the lowest
    // number up. Cases that put a failing descriptor 3 before a matching 4 depend on this.
    for (const auto& [number, answer] : descriptors) numbers.push_back(number);
    process.descriptors = {numbers, 0};
    process.descriptorPaths = std::move(descriptors);
    return process;
}

// The order of `table` is the order of the search, and `folder` is handed to fileUse as written,
// with any trailing slash, prefix or ".." left in.
struct FileUseCase {
    const char* description;
    std::vector<ScriptedProcess> table;
    std::string folder;
    FileUse expected;
};

// Processes are examined in the order given, and the search stops at the first one that settles
// the question, either by using the folder or by refusing a reading. A process that has ended
// settles nothing, and the search goes on to the next.
TEST(SystemProcessInspectorFileUse, TheFirstAnswerWins) {
    const auto unreadable = [](std::string name, std::int32_t pid) {
        return FileUse::unobservable(LocalizedMessage(
            "core.system.process.openFilesUnreadable",
            "which files " + name + " (pid " + std::to_string(pid) + ") has open cannot be read",
            {LocalizedMessage::Argument::text(name), LocalizedMessage::Argument::text(std::to_string(pid))}));
    };
    // The four variants pair each reading with both kinds of failure: a refusal (EACCES or EPERM)
    // makes the answer unobservable, while ESRCH at the same place is passed over.
    auto deniedDirectory = using_(10, "mds", "/");
    deniedDirectory.workingDirectory = failure<std::string>(EACCES);
    auto deniedDescriptors = using_(11, "mds", "/");
    deniedDescriptors.descriptors = failure<std::vector<int>>(EPERM);
    auto endedDirectory = using_(12, "gone", "/");
    endedDirectory.workingDirectory = failure<std::string>(ESRCH);
    auto endedDescriptors = using_(13, "gone", "/");
    endedDescriptors.descriptors = failure<std::vector<int>>(ESRCH);

    // Matching goes by whole path components: /Users/anna begins with the text /Users/ann but is
    // not inside it. The prefix /System/Volumes/Data is ignored on either side, so
    // /System/Volumes/Data/Users/ann contains /Users/ann/x. Answers such as "socket:[77]" are not
    // absolute paths and do not match even "/".
    const std::vector<FileUseCase> cases{
        {"no processes", {}, "/Users/ann", FileUse::unused()},
        {"working directory inside",
         {using_(20, "zsh", "/Users/ann/Projects")},
         "/Users/ann",
         FileUse::used("zsh", 20)},
        {"working directory is the folder", {using_(20, "zsh", "/Users/ann")}, "/Users/ann", FileUse::used("zsh", 20)},
        {"a sibling with the same beginning", {using_(20, "zsh", "/Users/anna")}, "/Users/ann", FileUse::unused()},
        {"an empty working directory", {using_(20, "zsh", "")}, "/", FileUse::unused()},
        {"the data volume's spelling of the folder",
         {using_(20, "zsh", "/Users/ann/x")},
         "/System/Volumes/Data/Users/ann",
         FileUse::used("zsh", 20)},
        {"the data volume's spelling of the path",
         {using_(20, "zsh", "/System/Volumes/Data/Users/ann/x")},
         "/Users/ann/",
         FileUse::used("zsh", 20)},
        {"an open file inside",
         {using_(21, "node", "/", {{3, path("/tmp/x")}, {4, path("/Users/ann/a.txt")}})},
         "/Users/ann",
         FileUse::used("node", 21)},
        {"descriptors without a path",
         {using_(21, "node", "", {{3, path("socket:[77]")}, {4, path("pipe:[8]")}})},
         "/",
         FileUse::unused()},
        {"closed and pathless descriptors are skipped",
         {using_(21, "node", "/",
                 {{3, failure<std::string>(EBADF)}, {4, failure<std::string>(ENOTSUP)}, {5, path("/Users/ann/a")}})},
         "/Users/ann",
         FileUse::used("node", 21)},
        {"a descriptor that cannot be read",
         {using_(21, "node", "/", {{3, failure<std::string>(EACCES)}, {4, path("/Users/ann/a")}})},
         "/Users/ann",
         unreadable("node", 21)},
        {"a process that ends while its descriptors are read",
         {using_(21, "node", "/", {{3, failure<std::string>(ESRCH)}, {4, path("/Users/ann/a")}}),
          using_(22, "vim", "/Users/ann")},
         "/Users/ann",
         FileUse::used("vim", 22)},
        {"every process has ended", {endedDirectory, endedDescriptors}, "/Users/ann", FileUse::unused()},
        {"a denied process ends the search before a later user",
         {deniedDirectory, using_(20, "zsh", "/Users/ann")},
         "/Users/ann",
         unreadable("mds", 10)},
        {"a user ends the search before a later denied process",
         {using_(20, "zsh", "/Users/ann"), deniedDirectory},
         "/Users/ann",
         FileUse::used("zsh", 20)},
        {"descriptors that cannot be listed", {deniedDescriptors}, "/Users/ann", unreadable("mds", 11)},
        {"a folder with a .. component",
         {using_(20, "zsh", "/")},
         "/Users/ann/../bob",
         FileUse::unobservable(
             LocalizedMessage("core.system.process.invalidFolderPath", "the folder's path is not valid", {}))},
    };
    // Failures of a single descriptor differ in reach. EBADF and ENOTSUP skip that descriptor, so
    // pid 21 is still found through descriptor 5. ESRCH drops the whole process: its descriptor 4
    // would match, but vim, pid 22, is the answer. EACCES on descriptor 3 ends the search as
    // unobservable before descriptor 4 can match.
    for (const auto& entry : cases) {
        std::vector<RunningProcess> processes;
        // The names in the expected answers come from these entries. Taking the status value
        // unchecked is fine because no case here fails the status reading; one that did would need
        // another source for the name.
        for (const auto& process : entry.table)
            processes.push_back(listed(process.pid, process.status.value->shortName));
        const SystemProcessInspector inspector(scriptedCalls(entry.table));
        EXPECT_EQ(inspector.fileUse(entry.folder, processes), entry.expected) << entry.description;
    }
}

// --- the real process table ----------------------------------------------------------------

// A `sleep` started in a folder of the test's choice, optionally holding a file open; killed and
// reaped at the end of the scope.
class SleepingProcess {
public:
    // `program` is a copy of sleep, or sleep itself.
    SleepingProcess(const std::filesystem::path& directory, const std::optional<std::filesystem::path>& heldFile,
                    const std::filesystem::path& program = "/bin/sleep") {
        // In the child `pid_` is 0, and the child must never leave the block below: it ends by
        // exec or _exit. If it returned, it would run the rest of the test a second time, and its
        // destructor's kill(0, ...) would signal the whole process group.
        pid_ = ::fork();
        if (pid_ == 0) {
            // _exit skips the exit handlers and the buffered output that the child copied from the
            // test process, which would otherwise run or be written twice.
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            if (heldFile) {
                // The shell opens the file as descriptor 7, then its second exec replaces the
                // shell with the program under the same pid, descriptor included. The file's path
                // must not hold a single quote, and the program's path, which is unquoted, must
                // not hold a space.
                const std::string command = "exec 7<'" + heldFile->string() + "'; exec " + program.string() + " 30";
                ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            } else {
                ::execl(program.c_str(), "sleep", "30", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        // Wait until the program runs, so that its executable is sleep rather than this test.
        testing::eventually([this] {
            // The error code overload makes a failed read a "not yet" instead of an exception.
            // Until the exec the link names this test, and with a held file the shell for a while,
            // so the wait is for the name "sleep"; a copy passed as `program` has to keep that
            // name.
            std::error_code error;
            const auto executable = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error);
            return !error && executable.filename() == "sleep";
        });
    }
    // SIGKILL cannot be caught or ignored, so the wait ends. Until waitpid has reaped the child
    // its pid cannot go to another process, which is why tests may rely on pid() for the whole
    // scope.
    ~SleepingProcess() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and reap the same pid twice, the second time when it may already belong to
    // another process.
    SleepingProcess(const SleepingProcess&) = delete;
    SleepingProcess& operator=(const SleepingProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Returns a copy of the entry, so callers may pass a temporary snapshot and keep the result.
std::optional<RunningProcess> findProcess(const ProcessSnapshot& snapshot, std::int32_t pid) {
    for (const auto& process : snapshot.processes) {
        if (process.pid == pid) return process;
    }
    return std::nullopt;
}

TEST(SystemProcessInspectorOnProc, ListsThisProcessWithItsExecutableAndUser) {
    const auto snapshot = SystemProcessInspector().snapshot();
    const auto self = findProcess(snapshot, ::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->executablePath, std::filesystem::read_symlink("/proc/self/exe").string());
    // The name is the full file name from the executable path. The short name the kernel keeps is
    // cut to 15 characters and would differ for a longer one.
    EXPECT_EQ(self->name, std::filesystem::read_symlink("/proc/self/exe").filename().string());
    EXPECT_EQ(self->uid, ::geteuid());
    EXPECT_EQ(self->parentPID, ::getppid());
    EXPECT_FALSE(findProcess(snapshot, 0).has_value());
}

// The start time tells a process from a later one that reuses its pid: a child started after this
// process never reads as started before it.
TEST(SystemProcessInspectorOnProc, RecordsWhenEachProcessStarted) {
    const SleepingProcess child("/", std::nullopt);
    const auto snapshot = SystemProcessInspector().snapshot();
    const auto self = findProcess(snapshot, ::getpid());
    const auto later = findProcess(snapshot, child.pid());
    ASSERT_TRUE(self && later);
    EXPECT_GT(self->startTime, 0U);
    // Equality is allowed because two starts close together may read as the same time.
    EXPECT_GE(later->startTime, self->startTime);
    // A separate reading has to give the same number as the snapshot, or the start time could not
    // be used to recognise a process later.
    EXPECT_EQ(ProcCalls::system().status(child.pid()).value->startTime, later->startTime);
}

TEST(SystemProcessInspectorOnProc, SeesAFolderUsedByASpawnedProcess) {
    // Declared before the sleepers, so it is destroyed after them: they are killed and reaped
    // while the folders they use are still there.
    FixtureTree tree;
    const auto work = tree.folder("work/deep");
    const auto held = tree.file("held/data.txt", "x");
    tree.folder("elsewhere");
    const SleepingProcess inWork(work, std::nullopt);
    // Runs in "/" so that its one tie to the held folder is the open descriptor; the other sleeper
    // is tied to its folder by working directory alone.
    const SleepingProcess holding("/", held);

    const SystemProcessInspector inspector;
    const auto snapshot = inspector.snapshot();
    const auto sleeper = findProcess(snapshot, inWork.pid());
    const auto holder = findProcess(snapshot, holding.pid());
    ASSERT_TRUE(sleeper && holder);
    EXPECT_EQ(sleeper->name, "sleep");

    EXPECT_EQ(inspector.fileUse(tree.path("work").string(), {*sleeper}), FileUse::used("sleep", inWork.pid()));
    // The first process has nothing in this folder, so the search has to pass it and name the
    // second.
    EXPECT_EQ(inspector.fileUse(tree.path("held").string(), {*sleeper, *holder}),
              FileUse::used("sleep", holding.pid()));
    EXPECT_EQ(inspector.fileUse(tree.path("elsewhere").string(), {*sleeper, *holder}), FileUse::unused());
    // Nothing here creates a folder under that prefix, so the match has to come from the spelling
    // of the path.
    EXPECT_EQ(inspector.fileUse("/System/Volumes/Data" + tree.path("work").string(), {*sleeper}),
              FileUse::used("sleep", inWork.pid()));
}

TEST(SystemProcessInspectorOnProc, FindsAProgramRunningFromInsideAFolderAsItsSnapshotLists) {
    FixtureTree tree;
    const auto tools = tree.folder("tools/bin");
    tree.folder("elsewhere");
    // A real copy is needed: /proc/<pid>/exe names the resolved file, so a symbolic link in this
    // folder would show the program's original place.
    std::filesystem::copy_file("/bin/sleep", tools / "sleep");
    const SleepingProcess fromInside("/", std::nullopt, tools / "sleep");

    const SystemProcessInspector inspector;
    const auto found = inspector.processesExecutableWithin(tree.path("tools").string());
    ASSERT_EQ(found.size(), 1u);
    // Compares the whole entry with the one from a fresh snapshot, not just the pid. This needs
    // the child to be still running, which its scope guarantees.
    EXPECT_EQ(found.front(), findProcess(inspector.snapshot(), fromInside.pid()));
    EXPECT_EQ(inspector.processesExecutableWithin(tree.path("elsewhere").string()), std::vector<RunningProcess>{});
}

// Each look reads the count of tasks made afresh, so a program started after one look is listed
// by the next; and one that ended is gone from it.
TEST(SystemProcessInspectorOnProc, AProgramStartedAfterALookIsFoundByTheNext) {
    FixtureTree tree;
    const auto tools = tree.folder("tools");
    std::filesystem::copy_file("/bin/sleep", tools / "sleep");
    const SystemProcessInspector inspector;
    // The sleeper is reaped at the end of each round, so from the second round on the first check
    // also shows that an ended program is no longer found.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(inspector.processesExecutableWithin(tools.string()), std::vector<RunningProcess>{});
        const SleepingProcess started("/", std::nullopt, tools / "sleep");
        const auto found = inspector.processesExecutableWithin(tools.string());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().pid, started.pid());
    }
}

// Whether the process is a kernel thread, as the process table says.
bool isKernelThreadNow(std::int32_t pid) {
    // An ended process has no status and answers false, just like an ordinary one.
    const auto status = ProcCalls::system().status(pid);
    return status.value && status.value->isKernelThread;
}

// Links kept open between reads still answer as a fresh read of the table: a program file
// renamed, a process that ran another program and a process that ended show as they are now,
// whether every link is kept, one at a time or none, read one by one or in a list.
TEST(SystemProcessInspectorOnProc, ExecutablePathsThroughKeptLinksAreCurrent) {
    FixtureTree tree;
    const auto tools = tree.folder("tools");
    std::filesystem::copy_file("/bin/sleep", tools / "sleep");
    const auto renamed = tree.path("renamed");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // With 1, this process and the sleeper cannot both stay kept, so the reads that alternate
    // between them keep displacing each other. With 64 both fit, and with 0 nothing is held
    // between reads.
    const struct Case {
        bool inList;
        std::size_t mostKept;
    } cases[] = {{false, 0}, {false, 1}, {false, 64}, {true, 0}, {true, 1}, {true, 64}};
    for (const auto& [inList, mostKept] : cases) {
        SCOPED_TRACE(std::string(inList ? "in a list, " : "one by one, ") + std::to_string(mostKept));
        ExecutableLinks kept(mostKept, isKernelThreadNow);
        // Gives both ways of reading the same shape, so the steps below are written once. A list
        // of one pid yields one answer, hence front(). It refers to `kept`, which must outlive it.
        struct Reader {
            ExecutableLinks& links;
            bool inList;
            std::optional<std::string> read(std::int32_t pid) const {
                return inList ? links.readAll({pid}).front() : links.read(pid);
            }
        } links{kept, inList};
        EXPECT_EQ(links.read(::getpid()), self);
        EXPECT_EQ(links.read(0), std::nullopt);
        {
            const SleepingProcess sleeper("/", std::nullopt, tools / "sleep");
            EXPECT_EQ(links.read(sleeper.pid()), (tools / "sleep").string());
            EXPECT_EQ(links.read(::getpid()), self);
            // Renaming the folder above a running program changes what its link reads, although
            // the process itself did nothing. A path remembered from the read before would now be
            // wrong.
            std::filesystem::rename(tools, renamed);
            EXPECT_EQ(links.read(sleeper.pid()), (renamed / "sleep").string());
            // Put back because the exec further down and the next case start tools/sleep by its
            // first path.
            std::filesystem::rename(renamed, tools);
        }

        // A child of this test that runs the program once told to.
        int gate[2];
        // The child blocks in read until it gets a byte, which fixes when it runs the program. It
        // closes its own copy of the write end first: if the test goes away without writing, read
        // then returns 0 and the child exits instead of waiting forever.
        ASSERT_EQ(::pipe(gate), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            char go = 0;
            if (::read(gate[0], &go, 1) == 1)
                ::execl((tools / "sleep").c_str(), "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(gate[0]);
        // Before the byte the child is a plain fork, so its program is this test's own. Reading
        // now also lets its link be kept, so the exec that follows tests whether a kept link goes
        // out of date.
        EXPECT_EQ(links.read(child), self);
        ASSERT_EQ(::write(gate[1], "x", 1), 1);
        ::close(gate[1]);
        // The write returns before the child has run its exec, so the change has to be awaited.
        testing::eventually([&] { return links.read(child) != self; });
        EXPECT_EQ(links.read(child), (tools / "sleep").string());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped and its pid names no process, so a link kept from the reads
        // above must not answer for it.
        EXPECT_EQ(links.read(child), std::nullopt);
    }
}

// Kernel threads met once are kept between lists and answered without a read while they run:
// each still has no program and this process still has its own, however often and with however
// few descriptors kept; with room enough each kernel thread is looked at closely once.
TEST(SystemProcessInspectorOnProc, KernelThreadsKeptBetweenListsStillHaveNoProgram) {
    const auto ids = ProcCalls::system().processIDs();
    ASSERT_TRUE(ids.value.has_value());
    std::vector<std::int32_t> pids;
    for (const auto pid : *ids.value) {
        if (pid > 0 && isKernelThreadNow(pid)) pids.push_back(pid);
    }
    // Inside a container with its own pid namespace the host's kernel threads do not show, and
    // there is nothing to check.
    if (pids.empty()) GTEST_SKIP() << "no kernel thread is visible here";
    // Counted before this process is appended: indexes below this number are kernel threads, and
    // the last entry is this process.
    const auto kernelThreads = pids.size();
    pids.push_back(::getpid());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const std::size_t mostKept : {std::size_t{2}, std::size_t{1024}}) {
        SCOPED_TRACE(mostKept);
        std::size_t asked = 0;
        // Counts how often the links have to ask whether a pid is a kernel thread, which shows
        // whether an answer was kept or worked out again.
        ExecutableLinks links(mostKept, [&](std::int32_t pid) {
            ++asked;
            return isKernelThreadNow(pid);
        });
        for (int list = 0; list < 3; ++list) {
            const auto paths = links.readAll(pids);
            ASSERT_EQ(paths.size(), pids.size());
            for (std::size_t index = 0; index < kernelThreads; ++index) {
                EXPECT_EQ(paths[index], std::nullopt) << pids[index];
            }
            EXPECT_EQ(paths.back(), self);
        }
        // The bound holds only when every pid fits. With 100 kernel threads, three lists may ask
        // at most 100 times, not 300. With room for 2, threads may be displaced and asked about
        // again, so just the answers are checked.
        if (mostKept > pids.size()) {
            EXPECT_LE(asked, kernelThreads);
        }
    }
}

// A kept kernel thread that ended is let go at the next list: its pid is looked at afresh, so a
// process that takes the pid later is never answered as that thread. A child whose program this
// process may not read (it made itself not dumpable) stands in for a kernel thread; once killed,
// it stays a zombie until reaped, so looking at it afresh asks the kernel-thread test again.
TEST(SystemProcessInspectorOnProc, AKeptKernelThreadThatEndedIsLookedAtAfresh) {
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to run as a user without ptrace rights";
    const auto outcome = UnprivilegedChild().run([] {
        int ready[2];
        if (::pipe(ready) != 0) return std::string("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            // The byte is sent after prctl, so the other side cannot look while the child's
            // program is still readable. pause then keeps the child alive until it is killed.
            if (::prctl(PR_SET_DUMPABLE, 0) == 0 && ::write(ready[1], "x", 1) == 1) ::pause();
            ::_exit(127);
        }
        ::close(ready[1]);
        char cue = 0;
        // A child that failed before writing closes the pipe by exiting, and read returns 0. The
        // first two lists are then left out, so the final string cannot match.
        const bool started = ::read(ready[0], &cue, 1) == 1;
        ::close(ready[0]);
        int asked = 0;
        ExecutableLinks links(64, [&](std::int32_t pid) {
            ++asked;
            return pid == child;
        });
        std::string seen;
        const auto list = [&] {
            const auto path = links.readAll({child}).front();
            // Each list adds the path and the running count of questions, so a repeated question
            // shows up in the string even when the path is the same.
            seen += (path ? *path : std::string("none")) + ":" + std::to_string(asked) + "|";
        };
        if (started) {
            list();
            list();
        }
        ::kill(child, SIGKILL);
        // WNOWAIT waits for the child's end but leaves it unreaped. The pid therefore still
        // belongs to the zombie during the next list and cannot have gone to another process.
        siginfo_t ended{};
        ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);
        list();
        ::waitpid(child, nullptr, 0);
        return seen;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // The first list asks once. The second is answered from what was kept, so the count stays at
    // 1. After the kill the third asks again and the count becomes 2.
    EXPECT_EQ(outcome.value, "none:1|none:1|none:2|");
}

// Another user's process is kept between lists, yet read each time: one that turns into this
// user's and runs a program shows that program at the next list, one that ended shows none.
TEST(SystemProcessInspectorOnProc, AProcessWhoseProgramCannotBeReadShowsItOnceItCan) {
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to run a child as another user";
    FixtureTree tree;
    const auto tools = tree.folder("tools");
    std::filesystem::copy_file("/bin/sleep", tools / "sleep");
    // A root child that becomes the unprivileged user and runs the program once told to; the
    // end of `ran`, closed on its exec, tells that the exec went through.
    int go[2];
    // Nothing is ever written to this pipe. A read on it ends when the last write end closes, so
    // the test has to close its own before the reader starts, or the wait would never finish.
    int ran[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe2(ran, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        ::close(ran[0]);
        char cue = 0;
        // The group is changed before the user: once the process is no longer root, it may not
        // change its group.
        if (::read(go[0], &cue, 1) == 1 && ::setgid(UnprivilegedChild::kNobody) == 0 &&
            ::setuid(UnprivilegedChild::kNobody) == 0) {
            ::execl((tools / "sleep").c_str(), "sleep", "30", static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    ::close(go[0]);
    ::close(ran[1]);
    const auto outcome = UnprivilegedChild().run([&] {
        ExecutableLinks links(64, isKernelThreadNow);
        const auto shown = [&] { return links.readAll({child}).front().value_or("none"); };
        // Both lists come before the cue, while the child still runs as root, so neither can show
        // a program. The second one meets a process already kept from the first.
        std::string seen = shown() + "|" + shown();
        char cue = 'x';
        if (::write(go[1], &cue, 1) != 1) return std::string("cannot cue the child");
        while (::read(ran[0], &cue, 1) > 0) {
        }
        // The exec makes the program readable a little after it closed `ran`: a read by path
        // tells when.
        const std::filesystem::path exe = "/proc/" + std::to_string(child) + "/exe";
        std::error_code error;
        // Goes on only while the link is refused. If the child has ended the error is a different
        // one, and the loop stops instead of spinning.
        while (std::filesystem::read_symlink(exe, error).empty() && error == std::errc::permission_denied) {
            std::this_thread::yield();
        }
        seen += "|" + shown();
        ::kill(child, SIGKILL);
        // The child belongs to the outer test process and is not reaped in here, so it stays a
        // zombie. A zombie has no program to read, and the list comes to show none.
        while (shown() != "none") {
        }
        return seen + "|" + shown();
    });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(go[1]);
    ::close(ran[0]);
    // ASSERT returns from the test when it fails, so the child is killed and reaped and the pipes
    // are closed before it. That also covers a body that gave up before its own kill.
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "none|none|" + (tools / "sleep").string() + "|none");
}

TEST(SystemProcessInspectorOnProc, AnotherUsersProcessHasNoPathAndItsFilesCannotBeRead) {
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to run a child as another user";
    // Taken here because the body runs in another process: this root process is the one the
    // unprivileged reader looks at.
    const auto parent = ::getpid();
    const auto outcome = UnprivilegedChild().run([parent] {
        const SystemProcessInspector inspector;
        const auto snapshot = inspector.snapshot();
        const auto root = findProcess(snapshot, parent);
        if (!root) return std::string("parent not listed");
        // Every absolute working directory lies inside "/", so a readable one would count as use.
        // An unobservable answer therefore means that the reading was refused.
        const auto use = inspector.fileUse("/", {*root});
        const auto* unobservable = std::get_if<FileUse::Unobservable>(&use.value);
        return std::string(root->executablePath ? "path" : "no path") + "|" + root->name + "|" +
               (std::holds_alternative<ProcessObservation::Partial>(snapshot.observation.value) ? "partial" : "other") +
               "|" + (unobservable ? unobservable->message.english.str() : "observable");
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Without a readable path the name falls back to the kernel's short name, which holds at most
    // 15 characters: a program called ProcessInspectorTests would show as ProcessInspecto.
    std::string shortName = std::filesystem::read_symlink("/proc/self/exe").filename().string().substr(0, 15);
    EXPECT_EQ(outcome.value, "no path|" + shortName + "|partial|which files " + shortName + " (pid " +
                                 std::to_string(parent) + ") has open cannot be read");
}

// --- fixed data and the shared operations ----------------------------------------------------

TEST(StaticProcessInspector, AnswersFileUseFromItsOpenFiles) {
    const std::vector<RunningProcess> processes{listed(5, "a"), listed(6, "b")};
    const StaticProcessInspector inspector(processes, ProcessObservation::partial(1),
                                           {{5, {"/tmp/x"}}, {6, {"/Users/ann/Music/a.wav"}}});
    EXPECT_EQ(inspector.snapshot(), (ProcessSnapshot{processes, ProcessObservation::partial(1)}));
    EXPECT_EQ(inspector.fileUse("/Users/ann/Music/", processes), FileUse::used("b", 6));
    EXPECT_EQ(inspector.fileUse("/Users/ann/Movies", processes), FileUse::unused());
    // The open files still hold a match for pid 6, but only the processes handed in are
    // considered, and here there are none.
    EXPECT_EQ(inspector.fileUse("/Users/ann/Music", {}), FileUse::unused());
    // A folder that cannot be normalised is compared as given.
    const StaticProcessInspector relative(processes, ProcessObservation::complete(), {{5, {"music/a"}}});
    EXPECT_EQ(relative.fileUse("music", processes), FileUse::used("a", 5));
}

TEST(StaticProcessInspector, WithoutOpenFilesTheFirstProcessIsUnobservable) {
    // The final false says that open files are not known, so the first process handed in makes the
    // answer unobservable.
    const StaticProcessInspector inspector({listed(77, "Logic Pro")}, ProcessObservation::complete(), {}, false);
    EXPECT_EQ(
        inspector.fileUse("/Users/ann", {listed(77, "Logic Pro")}),
        FileUse::unobservable(LocalizedMessage::verbatim("which files Logic Pro (pid 77) has open cannot be read")));
    // With no process to ask about there is nothing in doubt, so the answer is unused even here.
    EXPECT_EQ(inspector.fileUse("/Users/ann", {}), FileUse::unused());
}

// An inspector that offers only the process list.
class ListOnlyInspector final : public ProcessInspecting {
public:
    explicit ListOnlyInspector(std::vector<RunningProcess> processes) : processes_(std::move(processes)) {}
    // The one operation overridden here: snapshot, file use and the searches called on this class
    // are those inherited from ProcessInspecting.
    std::vector<RunningProcess> runningProcesses() const override { return processes_; }

private:
    std::vector<RunningProcess> processes_;
};

TEST(ProcessInspecting, AnInspectorWithOnlyAListIsCompleteAndCannotSeeFiles) {
    const ListOnlyInspector inspector({listed(3, "zsh")});
    EXPECT_EQ(inspector.snapshot(), (ProcessSnapshot{{listed(3, "zsh")}, ProcessObservation::complete()}));
    EXPECT_EQ(
        inspector.fileUse("/x", {listed(3, "zsh")}),
        FileUse::unobservable(LocalizedMessage::verbatim("which files zsh (pid 3) has open cannot be seen here")));
    EXPECT_EQ(inspector.fileUse("/x", {}), FileUse::unused());
}

TEST(ProcessInspecting, FindsProcessesByFolderNameAndPathText) {
    const ListOnlyInspector inspector({
        listed(9, "Docker", "/Applications/Docker.app/Contents/MacOS/Docker"),
        listed(4, "com.docker.backend", "/Applications/Docker.app/Contents/MacOS/com.docker.backend"),
        listed(6, "DockerHelper", "/Applications/Docker.app2/DockerHelper"),
        listed(2, "docker", std::nullopt),
    });
    const auto pids = [](const std::vector<RunningProcess>& processes) {
        std::vector<std::int32_t> result;
        for (const auto& process : processes) result.push_back(process.pid);
        return result;
    };
    // Pid 6 lies in Docker.app2, which shares the beginning of the text but is another folder. Pid
    // 2 has no known path and so cannot be placed in any folder, not even "/" in the next check.
    EXPECT_EQ(pids(inspector.processesExecutableWithin("/Applications/Docker.app")), (std::vector{9, 4}));
    EXPECT_EQ(pids(inspector.processesExecutableWithin("/")), (std::vector{9, 4, 6}));
    EXPECT_EQ(pids(inspector.processesExecutableWithin("/Applications/../x")), std::vector<std::int32_t>{});
    // Names are compared whole and without regard to case, so "com.docker.backend" does not match
    // "DOCKER". Results keep the order of the process list and not of the names asked for: 9, 6,
    // 2.
    EXPECT_EQ(pids(inspector.processesNamed({"DOCKER", "dockerhelper"})), (std::vector{9, 6, 2}));
    // A plain text search that ignores case and may span components. Pid 6 is out because its path
    // has "app2/" where the text needs "app/".
    EXPECT_EQ(pids(inspector.processesExecutablePathContaining("DOCKER.APP/contents")), (std::vector{9, 4}));
}

// The processes running from inside a folder are those a snapshot lists, though the system
// inspector reads only the executable path of the processes that cannot be among them.
TEST(SystemProcessInspector, ProcessesRunningFromAFolderAreTheSnapshotsThoughOnlyPathsAreReadOfTheOthers) {
    // This path is inside the folder on purpose: a path check alone would accept the process, so
    // its status has to be read to see that it is a kernel thread. The refused status of pid 9
    // tests the same step with a failure.
    auto kernelThread = scripted(2, "kthreadd", path("/opt/tool/kthreadd"), 0);
    kernelThread.status.value->isKernelThread = true;
    auto unreadableStatus = scripted(9, "hidden", path("/opt/tool/hidden"));
    unreadableStatus.status = failure<ProcessStatus>(EACCES);
    auto calls = scriptedCalls({
        scripted(300, "zsh", path("/bin/zsh")),
        scripted(41, "tool", path("/opt/tool/bin/tool"), 0),
        scripted(1, "launchd", failure<std::string>(EACCES), 0),
        kernelThread,
        unreadableStatus,
        scripted(7, "helper", path("/opt/tool/helper")),
        scripted(8, "sibling", path("/opt/toolbox/sibling")),
    });
    // Shared because the lambda is copied along with the ProcCalls into the inspector; its copy
    // has to write to the same list that the test reads.
    auto statusReads = std::make_shared<std::vector<std::int32_t>>();
    // `status = calls.status` copies the scripted reading before the assignment replaces it.
    // Calling through `calls` instead would make the wrapper call itself without end.
    calls.status = [statusReads, status = calls.status](std::int32_t pid) {
        statusReads->push_back(pid);
        return status(pid);
    };
    const SystemProcessInspector inspector(calls);
    const ListOnlyInspector fromSnapshot(inspector.snapshot().processes);
    // For /opt/tool the paths of 41, 2, 9 and 7 match, so their statuses are read in table order.
    // Pid 2 then drops out as a kernel thread and pid 9 for its refused status, leaving 41 and 7.
    // /opt/toolbox does not match, nor does pid 1 with its refused path. /bin/zsh shows that a
    // path equal to the program file itself counts as within.
    const struct {
        std::string folder;
        std::vector<std::int32_t> expected;
        std::vector<std::int32_t> statusRead;
    } cases[] = {
        {"/opt/tool", {41, 7}, {41, 2, 9, 7}},
        {"/opt/tool/bin/", {41}, {41}},
        {"/bin/zsh", {300}, {300}},
        {"/usr", {}, {}},
        {"/opt/../tool", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The snapshot taken above and the earlier cases read statuses too, so the record starts
        // empty for each case.
        statusReads->clear();
        const auto found = inspector.processesExecutableWithin(c.folder);
        // The second inspector answers from its stored list and makes no readings, so this
        // comparison adds nothing to `statusReads`.
        EXPECT_EQ(found, fromSnapshot.processesExecutableWithin(c.folder));
        std::vector<std::int32_t> pids;
        for (const auto& process : found) pids.push_back(process.pid);
        EXPECT_EQ(pids, c.expected);
        EXPECT_EQ(*statusReads, c.statusRead);
    }
}

}  // namespace
}  // namespace qm
