/*
 * Checks a removal run from several sides: the report it returns, the lines it leaves in the
 * journal and what is left on the disk. The owner tests call checkOwners directly with a made-up
 * process list, which a quit request or a sleep can empty at a chosen moment. The run tests go
 * through execute or run and change things while the run is under way, from inside the event
 * callback or a step hook. Items are put on the disk before they are reviewed, because the engine
 * compares what it finds with what the review noted. The last test swaps in the real process
 * inspector and a forked child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/AuditReportWriter.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalRecovery.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/system/SystemProcessInspector.h"
#include "support/Eventually.h"
#include "support/FileContents.h"
#include "tests/core/execution/ExecutionEngineFixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::EngineFixture;
using testing::digestedPlanOf;
using testing::present;

// Stands in for asking a program to quit: it gives a fixed answer and keeps what it was asked, so
// a test can check both the names and the process records. The answer alone ends no process; that
// is left to onAsk.
class AnsweringQuitRequester final : public AppQuitRequesting {
public:
    bool answer = true;
    std::vector<std::string> asked;
    std::vector<RunningProcess> records;
    // Does nothing by default, since requestQuit calls it without a check and calling an empty
    // std::function throws.
    std::function<void()> onAsk = [] {};
    bool requestQuit(const std::string& displayName, const RunningProcess& process) override {
        asked.push_back(displayName);
        records.push_back(process);
        // Called after the request is stored, so a callback that looks at asked.size() counts the
        // present request too.
        onAsk();
        return answer;
    }
};

// The action text "Quit it." is the same one shownAtReview uses; the cases below depend on the two
// being equal.
ProcessOwner ownerNamed(std::optional<std::string> name, std::string process, bool blocks = false) {
    return ProcessOwner{
        std::move(name), {std::move(process)}, {}, {}, {}, {}, blocks, LocalizedMessage::verbatim("Quit it.")};
}

// The last field follows from the pid (5 gives 9005), so two made-up processes differ in more than
// pid and name when whole records are compared.
RunningProcess process(std::int32_t pid, std::string name) {
    return RunningProcess{pid, 1, 0, std::move(name), {}, 9000U + static_cast<std::uint64_t>(pid)};
}

// The restriction a user would have seen for an owner made by ownerNamed. The name alone does not
// make it match: in the case "started after the review" the name is "Editor" too, but the action
// text differs, and the engine takes the program as new.
Restriction shownAtReview(std::string name) {
    return Restriction{Restriction::RunningProcess{std::move(name), 0, LocalizedMessage::verbatim("Quit it.")}};
}

// Each row runs one decision of checkOwners. A quit is asked for only where quitting is allowed,
// the owner does not block and the program was already shown at the review; the other rows with a
// running owner expect a reason and no request.
TEST(ExecutionEngineOwners, DecideByRunningProgramsAndQuitRequests) {
    const struct Case {
        std::string name;
        std::vector<ProcessOwner> owners;
        std::vector<RunningProcess> running;
        std::vector<Restriction> restrictions;
        bool allowQuit;
        bool answer;
        int endsAfterPolls;  // the owners' processes end after this many sleeps; -1 never
        // The exact English reason for refusing, or nullopt when the removal may go ahead.
        std::optional<std::string> expected;
        std::vector<std::string> asked;
        // Waiting starts only after a request was answered with true: a false answer expects 0
        // sleeps, while a program that never ends is given up after 20.
        std::size_t sleeps;
    } cases[] = {
        {"nothing runs", {ownerNamed("Editor", "editor")}, {}, {}, true, true, -1, std::nullopt, {}, 0},
        {"blocking owner without a name",
         {ownerNamed(std::nullopt, "builder", true), ownerNamed("Other", "other", true)},
         {process(7, "builder"), process(8, "other")},
         {},
         true,
         true,
         -1,
         "builder (pid 7) is running. Quit it.",
         {},
         0},
        {"quitting not allowed",
         {ownerNamed("Editor", "editor")},
         {process(5, "editor")},
         {},
         false,
         true,
         -1,
         "Editor is running now. Quit it, then review the item again.",
         {},
         0},
        {"started after the review",
         {ownerNamed("Editor", "editor")},
         {process(5, "editor")},
         {Restriction{Restriction::RunningProcess{"Editor", 0, LocalizedMessage::verbatim("Other action.")}}},
         true,
         true,
         -1,
         "Editor started after the review. Quit it, then review the item again.",
         {},
         0},
        {"both quit at once",
         {ownerNamed("Editor", "editor"), ownerNamed("Viewer", "viewer")},
         {process(5, "editor"), process(6, "viewer")},
         {shownAtReview("Editor"), shownAtReview("Viewer")},
         true,
         true,
         0,
         std::nullopt,
         {"Editor", "Viewer"},
         0},
        {"every answer false",
         {ownerNamed("Editor", "editor")},
         {process(5, "editor")},
         {shownAtReview("Editor")},
         true,
         false,
         -1,
         "Editor is still running (quit was not completed).",
         {"Editor"},
         0},
        {"ends two seconds in",
         {ownerNamed("Editor", "editor")},
         {process(5, "editor")},
         {shownAtReview("Editor")},
         true,
         true,
         8,
         std::nullopt,
         {"Editor"},
         8},
        {"never ends within the grace",
         {ownerNamed("Editor", "editor")},
         {process(5, "editor")},
         {shownAtReview("Editor")},
         true,
         true,
         -1,
         "Editor is still running (quit was not completed).",
         {"Editor"},
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that neither the process list nor the count of sleeps carries
        // over.
        EngineFixture fixture;
        fixture.processes->processes = c.running;
        auto requester = std::make_shared<AnsweringQuitRequester>();
        requester->answer = c.answer;
        // 0: each process ends when it is asked to quit, once both were asked.
        if (c.endsAfterPolls == 0) {
            // The list is emptied only at the last request. With Editor and Viewer the first
            // request sees 1 of 2 and changes nothing, so Viewer is still running when its turn
            // comes. The capture is by reference because a copy of the shared pointer, kept inside
            // the requester, would make it own itself.
            requester->onAsk = [&] {
                if (requester->asked.size() == c.running.size()) fixture.processes->processes.clear();
            };
        }
        auto options = fixture.options();
        options.quitRequester = requester;
        // The sleep under way is already counted here: with endsAfterPolls 8 the list empties
        // during the eighth sleep, and the engine finds the program gone without a ninth. The test
        // for > 0 keeps out 0, handled above, and -1, which never ends.
        fixture.onSleep = [&] {
            if (c.endsAfterPolls > 0 && fixture.sleeps.size() == static_cast<std::size_t>(c.endsAfterPolls)) {
                fixture.processes->processes.clear();
            }
        };
        ExecutionEngine engine(fixture.services());
        const auto reason =
            engine.checkOwners(c.owners, c.restrictions, fixture.home + "/x", options, c.allowQuit, false);
        EXPECT_EQ(reason ? std::optional(reason->english) : std::nullopt, c.expected);
        EXPECT_EQ(requester->asked, c.asked);
        // The whole record goes to the requester, so a reused pid is not mistaken for the owner.
        EXPECT_EQ(requester->records, c.asked.empty() ? std::vector<RunningProcess>{} : c.running);
        EXPECT_EQ(fixture.sleeps.size(), c.sleeps);
    }
}

// Owners and restrictions are empty in both calls, so the last argument alone decides: with true
// an unknown process list is a reason to refuse, with false it is not.
TEST(ExecutionEngineOwners, AnUnreadableProcessListRefusesOnlyRuleUnits) {
    EngineFixture fixture;
    fixture.processes->observation = ProcessObservation::unavailable(LocalizedMessage::verbatim("no /proc"));
    ExecutionEngine engine(fixture.services());
    const auto options = fixture.options();
    EXPECT_EQ(engine.checkOwners({}, {}, fixture.home + "/x", options, true, true)->english,
              "Tide Well could not see the running processes (no /proc), so it cannot rule out that one uses it. "
              "Nothing was removed.");
    EXPECT_EQ(engine.checkOwners({}, {}, fixture.home + "/x", options, true, false), std::nullopt);
}

// Gives the lines that end in a newline; text after the last newline is dropped, so "a\nb\nc"
// gives "a" and "b". The loop moves start past the newline before it searches again from there.
std::vector<std::string> journalLines(const EngineFixture& fixture) {
    const auto text = testing::contentsOf(fixture.tree.path("journal.jsonl"));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(ExecutionEngineRun, CancelBetweenItemsLeavesTheRestUntouchedWithoutEventsOrLines) {
    EngineFixture fixture;
    // Two readings, the first before the run and the second after it: 400 - 100 is the change of
    // 300 expected below.
    fixture.freeSpace->available = {100, 400};
    std::vector<PlanItem> items;
    for (const auto* name : {"a", "b", "c"}) {
        fixture.folder(name);
        items.push_back(fixture.reviewedItem(name));
    }
    ExecutionEngine engine(fixture.services());
    std::vector<std::string> events;
    const auto report = engine.execute(digestedPlanOf(items), fixture.options(), [&](ExecutionEvent event) {
        events.push_back(std::visit([](const auto& value) { return std::string(typeid(value).name()); }, event.value));
        // Cancelling from the callback of the first finished item puts the request exactly between
        // two items, with no timing involved: "a" is already gone and "b" has not started.
        if (std::holds_alternative<ExecutionEvent::ItemFinished>(event.value)) engine.cancel();
    });
    EXPECT_EQ(events.size(), 3u);  // started, itemStarted, itemFinished
    ASSERT_EQ(report.results.size(), 3u);
    EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Removed>());
    EXPECT_TRUE(report.results[1].outcome.is<ItemOutcome::Cancelled>());
    EXPECT_TRUE(report.results[2].outcome.is<ItemOutcome::Cancelled>());
    EXPECT_TRUE(report.wasCancelled);
    EXPECT_EQ(report.measuredFreeSpaceChange(), 300);
    EXPECT_FALSE(present(fixture.home + "/a"));
    EXPECT_TRUE(present(fixture.home + "/b"));
    EXPECT_TRUE(present(fixture.home + "/c"));
    // Started, the result of "a" and finished. The cancelled items appear in the report but get no
    // line of their own.
    const auto lines = journalLines(fixture);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"event\": \"started\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"removed\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"succeeded\": \"1\""), std::string::npos);
}

TEST(ExecutionEngineRun, AJournalThatCannotBeWrittenStopsNothingAndIsReported) {
    EngineFixture fixture;
    // The folder "missing" is never made, so the journal file cannot be opened for writing.
    fixture.journal = std::make_shared<ExecutionJournal>(fixture.tree.path("missing/journal.jsonl").string());
    fixture.folder("a");
    const auto item = fixture.reviewedItem("a");
    ExecutionEngine engine(fixture.services());
    const auto stream = engine.run(digestedPlanOf({item}), fixture.options());
    std::vector<ExecutionEvent> events;
    while (auto event = stream->next()) events.push_back(std::move(*event));
    // Started, itemStarted, itemFinished and finished. The stream ends with an event carrying the
    // report, which execute gives as its return value instead.
    ASSERT_EQ(events.size(), 4u);
    const auto& finished = std::get<ExecutionEvent::Finished>(events.back().value);
    EXPECT_TRUE(finished.journalFailed);
    ASSERT_EQ(finished.report.results.size(), 1u);
    EXPECT_TRUE(finished.report.results[0].outcome.is<ItemOutcome::Removed>());
    // This test gives the fixture no free space readings, and the report then leaves the value out
    // instead of giving a zero.
    EXPECT_FALSE(finished.report.freeSpaceBefore.has_value());
}

TEST(ExecutionEngineRun, AnEmptyPlanWritesStartedAndFinished) {
    EngineFixture fixture;
    ExecutionEngine engine(fixture.services());
    const auto plan = digestedPlanOf({});
    const auto report = engine.execute(plan, fixture.options(), [](ExecutionEvent) {});
    EXPECT_TRUE(report.results.empty());
    EXPECT_FALSE(report.wasCancelled);
    const auto lines = journalLines(fixture);
    ASSERT_EQ(lines.size(), 2u);
    // Compared to the letter, spacing included: the keys stand in alphabetical order and the
    // counts are written as strings, so a change of the journal's format shows here.
    EXPECT_EQ(lines[0], "{   \"at\": \"2026-01-02T03:04:05Z\",   \"digest\": \"" + plan.digest +
                            "\",   \"event\": \"started\",   \"plan\": \"" + plan.id.text() + "\" }");
    EXPECT_EQ(lines[1], "{   \"event\": \"finished\",   \"failed\": \"0\",   \"plan\": \"" + plan.id.text() +
                            "\",   \"skipped\": \"0\",   \"succeeded\": \"0\" }");
}

// An entry named in other bytes inside an item (the item's own path is UTF-8), changed during the
// removal and kept under a numbered name as its own was taken: the result names where it went,
// and its journal line and the run's report are written, with U+FFFD for the stray byte.
TEST(ExecutionEngineRun, AnEntryInsideNamedInOtherBytesKeepsTheResultRecorded) {
    EngineFixture fixture;
    // The byte 0xFF occurs in no valid UTF-8 text, so the name cannot be written to JSON as it is.
    const std::string changed = fixture.tree.file("home/cache/bad\xff", 10).string();
    fixture.tree.file("home/cache/other", 10);
    const auto item = fixture.reviewedItem("cache");
    // Changes the entry twice. At moveIn the appended text makes it differ from what was reviewed,
    // so it has to go back; at moveBack a new file takes its old name, so it ends up at the name
    // with " 2" added. The other entry is left alone and is removed, which makes the outcome a
    // partial one.
    const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
        if (relativePath != "bad\xff") return;
        if (step == RemovalStepTestHook::Step::moveIn) std::ofstream(changed, std::ios::app) << "saved again";
        if (step == RemovalStepTestHook::Step::moveBack) std::ofstream(changed) << "new";
    });
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(digestedPlanOf({item}), fixture.options(), [](ExecutionEvent) {});
    EXPECT_TRUE(present(changed + " 2")) << "the changed entry is kept under its exact name";
    ASSERT_EQ(report.results.size(), 1u);
    const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&report.results[0].outcome.value);
    ASSERT_NE(partial, nullptr);
    // The reason in the report keeps the exact bytes, so the path can still be used to find the
    // file; only the journal line below has the replacement character.
    EXPECT_TRUE(partial->reason.english.ends_with("Kept under another name: " + changed + " 2."))
        << partial->reason.english;
    const auto lines = journalLines(fixture);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("cache\\/bad\uFFFD 2."), std::string::npos) << lines[1];
    const AuditReportWriter writer{fixture.tree.path("Reports").string()};
    AuditReport audit;
    audit.id = Uuid::random();
    audit.execution = report;
    // The report holds the same stray byte, and writing it must not throw either.
    EXPECT_NO_THROW(writer.write(audit));
}

// A child of the test, forked at once, that runs `program` once told to; killed and reaped at the
// end of the scope.
TEST(ExecutionEngineRun, ARemovalThatStoppedHalfWayIsFinishedAsTheRunStartsAndReported) {
    // What a killed removal leaves: its record, noting the reviewed file it moved into its
    // staging folder, and the file there. The record's lock went with the process.
    EngineFixture fixture;
    const std::string records = fixture.tree.path("records").string();
    const auto file = fixture.tree.file("home/item/a", 10);
    // Read before the rename below, while the file is still at its reviewed path.
    const auto reviewed = lstatIdentity(file);
    {
        // The block ends the life of the record, and with it its lock, before the engine starts; a
        // record still held would look like a removal under way.
        RemovalRecord::useFolder(records);
        auto record = RemovalRecord::create({fixture.home, "/", "item", ".quillmoor-removal-0123456789abcdef"});
        ASSERT_TRUE(record.has_value());
        fs::create_directory(fixture.home + "/.quillmoor-removal-0123456789abcdef");
        ::chmod((fixture.home + "/.quillmoor-removal-0123456789abcdef").c_str(), 0700);
        // Noted before the file is moved, so the staging folder never holds a file its record does
        // not know. The entry "0" is the name inside that folder, "a" the path inside the item.
        ASSERT_EQ(record->note({"0", "a", reviewed}), 0);
        fs::rename(file, fixture.home + "/.quillmoor-removal-0123456789abcdef/0");
    }
    ExecutionEngine engine(fixture.services());
    // The plan is empty, so whatever is removed here comes from the recovery at the start of the
    // run.
    const auto report = engine.execute(digestedPlanOf({}), fixture.options(), [](ExecutionEvent) {});
    // The folder is set for the whole process, so it is set back before the checks below, where a
    // failed ASSERT would leave the test early.
    RemovalRecord::useFolder("");
    const std::vector<RecoveredEntry> expected{{file.string(), true, ""}};
    EXPECT_EQ(report.recovered, expected);
    EXPECT_FALSE(present(fixture.home + "/.quillmoor-removal-0123456789abcdef"));
    for (const auto& left : fs::directory_iterator(records)) {
        EXPECT_FALSE(isStagingFolderName(left.path().filename().string())) << "no record is left";
    }
    // Started, recovered and finished: the recovery is written inside the run that did it.
    const auto lines = journalLines(fixture);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("\"event\": \"recovered\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("item\\/a\",   \"placedAt\": \"\",   \"result\": \"removed\""), std::string::npos)
        << lines[1];
}

// Forking and running the program are two separate steps, so the pid exists while the child is
// still a copy of the test. The engine can then meet the process at one item and find another
// program behind the same pid at the next.
class ProgramOnCue {
public:
    explicit ProgramOnCue(const std::filesystem::path& program) : program_(program) {
        int cue[2];
        if (::pipe(cue) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        // The child closes its own writing end first. Otherwise its read would not see the end of
        // the pipe when the parent closes the other end, and it would wait on.
        if (pid_ == 0) {
            ::close(cue[1]);
            char go = 0;
            // Blocks until the cue. One byte starts the program; a closed pipe gives 0 and falls
            // through to _exit, as does a failed execl. _exit leaves out the exit handlers and
            // buffered output the child copied from the test.
            if (::read(cue[0], &go, 1) == 1) ::execl(program.c_str(), "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(cue[0]);
        cue_ = cue[1];
    }
    // SIGKILL ends the child whether it still waits for the cue or already runs the program, so
    // waitpid does not wait for the 30 seconds of sleep; it also leaves no zombie behind.
    ~ProgramOnCue() {
        if (cue_ >= 0) ::close(cue_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptor and kill the same pid a second time.
    ProgramOnCue(const ProgramOnCue&) = delete;
    ProgramOnCue& operator=(const ProgramOnCue&) = delete;

    // Tells the child to run the program and waits until it does.
    void run() {
        if (::write(cue_, "x", 1) != 1) throw std::runtime_error("no cue");
        // The write returns before the child has run the program. Until then the exe link names
        // the test's own binary, so it is read again until it names the program; a failed read
        // gives an empty path, which does not match.
        testing::eventually([this] {
            std::error_code error;
            return std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) == program_;
        });
    }
    pid_t pid() const { return pid_; }

private:
    // Compared with the exe link, which the kernel gives as a resolved absolute path, so the
    // program has to be named by an absolute path without symbolic links.
    std::filesystem::path program_;
    pid_t pid_ = -1;
    int cue_ = -1;
};

// The real process table is read afresh for every item: a program that starts running from
// inside the second item, or a process seen at the first item that then runs a program from
// inside the second, while the first is finished, keeps the second.
TEST(ExecutionEngineRun, AProgramRunningFromInsideSinceThePreviousItemIsSeen) {
    for (const bool startsLate : {true, false}) {
        SCOPED_TRACE(startsLate ? "started after the first item" : "ran another program after the first item");
        EngineFixture fixture;
        fixture.folder("first");
        fixture.folder("second");
        fixture.tree.folder("home/second/bin");
        // Copied in before the items are reviewed, so the program belongs to the reviewed contents
        // and cannot itself count as a change.
        std::filesystem::copy_file("/bin/sleep", fixture.home + "/second/bin/sleep");
        const std::vector<PlanItem> items{fixture.reviewedItem("first"), fixture.reviewedItem("second")};
        auto services = fixture.services();
        // Replaces the fixture's made-up process list, since the child can only be seen in the
        // real one.
        services.processes = std::make_shared<SystemProcessInspector>();
        ExecutionEngine engine(std::move(services));
        // Declared after the fixture and the engine, so it is destroyed first: the child is gone
        // before the fixture is taken down.
        std::optional<ProgramOnCue> program;
        // In this case the child exists before the run, still as the test's binary, so its pid can
        // be met at the first item.
        if (!startsLate) program.emplace(fixture.home + "/second/bin/sleep");
        int finished = 0;
        const auto report = engine.execute(digestedPlanOf(items), fixture.options(), [&](ExecutionEvent event) {
            // Lets through only the first finished item. The count goes up just for ItemFinished
            // events, as the left side of || ends the test for the others.
            if (!std::holds_alternative<ExecutionEvent::ItemFinished>(event.value) || finished++ > 0) return;
            if (!program) program.emplace(fixture.home + "/second/bin/sleep");
            // Waits inside the callback, so the program is running before the engine goes on to
            // the second item.
            program->run();
        });
        ASSERT_EQ(report.results.size(), 2u);
        EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Removed>());
        ASSERT_TRUE(program.has_value());
        // The reason names the program and the child's pid, which shows that this very process was
        // found and not another one.
        EXPECT_EQ(report.results[1].outcome,
                  ItemOutcome::skipped(L::exec::reasonRunningFromInside("sleep", program->pid())));
        EXPECT_TRUE(present(fixture.home + "/second/bin/sleep"));
    }
}

}  // namespace
}  // namespace qm
