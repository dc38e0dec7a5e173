/*
 * Starts the app model on a fixture home and checks what a launch loads, recovers and tells the
 * user. A test lays out files below the data folder, start() builds the model on them, and
 * launch() runs the model's launch and waits for its end callback; the checks then read the model,
 * the log and the files. The layout has to come before the launch, since that is when the stores
 * are read. The recovery tests first kill a real removal in a forked child, so the disk is what
 * carries the state from the dead run to the model started afterwards.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QTest>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/InterruptedRuns.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalRecovery.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/removal/SafeRemover.h"
#include "core/settings/SettingsStore.h"
#include "support/DeletionMethods.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// The removal records in the folder (its spare record file is none).
std::size_t recordsIn(const std::string& folder) {
    // The name alone decides: an entry whose name isStagingFolderName refuses, such as the spare,
    // adds 0. The iterator throws when the folder is missing, so it must exist before the call.
    std::size_t records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        records += isStagingFolderName(entry.path().filename().string()) ? 1 : 0;
    }
    return records;
}

using testing::RecordingLogSink;

// Relative to the fixture tree and inside its "home", the folder the model is given as its home.
// The closing slash lets a file name be appended directly.
constexpr const char* dataFolder = "home/Library/Application Support/Quillmoor/";

// A model on a fixture home whose data folder the test lays out first.
struct LaunchFixture {
    // Members are destroyed in reverse order, so the model goes first, while the log, the
    // localizer and the tree it was built from still exist. Keep the model last.
    testing::FixtureTree tree;
    std::unique_ptr<Localizer> localizer = testing::englishLocalizer();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::unique_ptr<AppModel> model;

    std::string home() const { return tree.path("home").string(); }
    void start() {
        // The launch-once test lays out nothing before this, so the home folder is made here for
        // it.
        tree.folder("home");
        model = std::make_unique<AppModel>(
            AppServices::production(std::nullopt, testing::fixtureOptions(home(), *localizer, log)));
    }
    // Launches with the continuation and waits for the launch to end.
    void launch(std::function<void()> then) {
        // The end callback sets this local, so the helper has to stay in the wait until it has
        // run. ASSERT_TRUE leaves just this helper on a timeout; the calling test goes on with the
        // failure recorded.
        bool ended = false;
        model->launch(std::move(then), [&ended] { ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 30'000));
    }
    long linesSaying(const std::string& text) const {
        // Compares whole lines: a longer line that merely contains the text is not counted.
        return std::count_if(log->lines.begin(), log->lines.end(),
                             [&text](const RecordingLogSink::Line& line) { return line.text == text; });
    }
};

TEST(AppModelLaunchTest, LaunchRunsOnceAndOnlyTheFirstContinuation) {
    LaunchFixture fixture;
    fixture.start();
    // Three calls are made: the second while the first is still loading, the third after the end.
    // The end callback runs for each of them, so `ended` goes to 2 and then 3, while the
    // continuation of the first call is the one that runs.
    int firstThen = 0;
    int secondThen = 0;
    int ended = 0;
    fixture.model->launch([&] { ++firstThen; }, [&] { ++ended; });
    fixture.model->launch([&] { ++secondThen; }, [&] { ++ended; });
    EXPECT_FALSE(fixture.model->launchEnded()) << "the stores load on a worker";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2; }, 30'000));
    // No wait stands between this call and the check below, so the callback must have run by the
    // time launch returns.
    fixture.model->launch([&] { ++secondThen; }, [&] { ++ended; });
    EXPECT_EQ(ended, 3) << "a launch already ended answers at once";
    EXPECT_EQ(firstThen, 1);
    EXPECT_EQ(secondThen, 0);
    // One such line after three calls shows that the load itself was not repeated.
    EXPECT_EQ(fixture.linesSaying("Loaded; the store answered."), 1);
}

TEST(AppModelLaunchTest, UnreadableStoreFilesMakeOneAlertInOrder) {
    struct Case {
        bool settingsDamaged;
        bool exclusionsDamaged;
        // The message keys expected, in order. "problem" is no key but a mark for the part that
        // carries the read error: its wording is not pinned, just that it is not empty.
        std::vector<std::string> keys;
    };
    const std::string settingsNotice = L::model::settingsUnreadable().key;
    const std::string exclusionsNotice = L::model::exclusionsUnreadable().key;
    for (const Case& test : std::vector<Case>{
             {true, true, {settingsNotice, "problem", exclusionsNotice, "problem"}},
             {true, false, {settingsNotice, "problem"}},
             {false, true, {exclusionsNotice, "problem"}},
             {false, false, {}},
         }) {
        LaunchFixture fixture;
        if (test.settingsDamaged) fixture.tree.file(std::string(dataFolder) + "settings.json", "{ not json");
        if (test.exclusionsDamaged) fixture.tree.file(std::string(dataFolder) + "exclusions.json", "[ not json");
        fixture.start();
        // Begins the launch without an alert, so the parts counted below come from the launch.
        fixture.model->setAlert(std::nullopt);
        fixture.launch({});

        const std::vector<AlertPart>& parts = fixture.model->alertParts();
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(parts.size(), test.keys.size()) << test.settingsDamaged << test.exclusionsDamaged;
        EXPECT_EQ(fixture.model->alert().has_value(), !parts.empty());
        for (std::size_t index = 0; index < parts.size(); ++index) {
            if (test.keys[index] != "problem")
                EXPECT_EQ(parts[index].message.key, test.keys[index]);
            else
                EXPECT_FALSE(parts[index].message.english.empty());
            // Blank lines go between parts and nothing after the last: with both files damaged,
            // parts 0 to 2 end in "\n\n" and part 3 in "".
            EXPECT_EQ(parts[index].separator, index + 1 == parts.size() ? "" : "\n\n");
        }
        EXPECT_EQ(fixture.model->settingsProblem().has_value(), test.settingsDamaged);
        EXPECT_EQ(fixture.model->exclusionProblem().has_value(), test.exclusionsDamaged);
    }
}

TEST(AppModelLaunchTest, TheStoredSettingsTheHelperStatusAndTheReportsArriveBeforeTheContinuation) {
    LaunchFixture fixture;
    const std::string data = fixture.tree.folder(dataFolder).string();
    // Written through the store itself, so the file has the form the model will read. The value
    // differs from the default of true, which is how the continuation can tell loaded settings
    // from defaults.
    SettingsStore(data, fixture.tree.folder("home").string()).update([](AppSettings& settings) {
        settings.autoScanOnLaunch = false;
    });
    // Two of these five are expected in the list. The .json, the .text and the upper-case .TXT
    // file drop out, so the ending must be exactly ".txt". The older report is created first, yet
    // the newer is expected at the front.
    for (const char* name : {"Reports/Cleanup-20260101-090000.txt", "Reports/Cleanup-20260301-090000.txt",
                             "Reports/Cleanup-20260301-090000.json", "Reports/notes.text", "Reports/Upper.TXT"}) {
        fixture.tree.file(std::string(dataFolder) + name, "report");
    }
    // Named like reports but not files: neither is listed, and the link's target is never read.
    fixture.tree.folder(std::string(dataFolder) + "Reports/Cleanup-20260501-090000.txt");
    std::filesystem::create_symlink(fixture.tree.path(std::string(dataFolder) + "Reports/Cleanup-20260101-090000.txt"),
                                    fixture.tree.path(std::string(dataFolder) + "Reports/Cleanup-20260601-090000.txt"));
    fixture.start();
    ASSERT_TRUE(fixture.model->settings().autoScanOnLaunch) << "start-up holds the defaults";

    // Stays empty if the continuation does not run, so a missing call cannot pass for a loaded
    // `false`.
    std::optional<bool> autoScanSeen;
    fixture.launch([&] { autoScanSeen = fixture.model->settings().autoScanOnLaunch; });
    EXPECT_EQ(autoScanSeen, false);
    EXPECT_EQ(fixture.model->helperStatus(), L::helper::statusDetached()) << "a substitute home's helper";
    // The end of the launch does not promise the report list, which therefore gets a wait of its
    // own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.model->reports().empty(); }, 30'000));
    EXPECT_EQ(fixture.model->reports(), (std::vector<std::string>{data + "Reports/Cleanup-20260301-090000.txt",
                                                                  data + "Reports/Cleanup-20260101-090000.txt"}));
    // The stored settings turned the automatic scan off, and the empty-handed continuation started
    // none.
    EXPECT_EQ(fixture.model->scanState(), AppModel::ScanState::idle);
}

// Launch loads the put-back list and starts the cleanup brake once, however often it is called.
TEST(AppModelLaunchTest, LaunchLoadsThePutBackListAndStartsTheBrakeOnce) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    int ended = 0;
    model.launch({}, [&] { ++ended; });
    model.launch({}, [&] { ++ended; });
    // Waits for both: two ended launches alone would not show that the brake has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2 && fixture.brake->starts.load() == 1; }, 30'000));
    EXPECT_EQ(model.putBackLoadGeneration(), 1);
    model.launch({}, [&] { ++ended; });
    // A second start could come late, so it is given 50 ms to show up before the count is checked
    // again.
    QTest::qWait(50);
    EXPECT_EQ(fixture.brake->starts.load(), 1);
}

std::size_t linesHolding(const std::string& text, const std::string& part) {
    // Counts matches rather than lines: a line holding the part twice counts twice. The search
    // goes on one character after each match, so overlapping ones count too, as "aa" in "aaa"
    // gives 2.
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The plan of a run of three permanent removals, the second of which is `item`: the draft of
// its report, as the run keeps it from its start.
AuditReport draftOfThreeItemRun(const std::string& home, const std::string& item) {
    AuditReport draft;
    draft.id = Uuid::random();
    draft.appVersion = "dev";
    // This name and the rule count below return in the report as "Protection profile 'Music
    // Production' (114 rules)", which shows that the report is made from the draft.
    draft.protectionProfileName = "Music Production";
    draft.protectionRuleCount = 114;
    draft.plan.id = Uuid::random();
    draft.plan.digest = "d";
    // The order gives the items their fates: the first has finished, the second is being removed
    // and the third is not reached. An item's name is what follows the last slash, so the third is
    // called "build", as in its report row.
    for (const std::string& path : {home + "/elsewhere", item, home + "/Projects/app/build"}) {
        draft.plan.items.push_back(PlanItem{CandidateID{"path:" + path}, ProviderID{"devArtifacts"},
                                            CandidateKind{CandidateKind::Path{path}},
                                            LocalizedMessage::verbatim(path.substr(path.rfind('/') + 1)), path,
                                            testing::permanent, FileIdentity{}, ByteCount{20}});
    }
    return draft;
}

// Removes `item` as reviewed in `manifest` in a child process, the app in the middle of its run,
// which `before` begins and a SIGKILL ends right before its second entry is removed; the removal
// keeps its records in `records`. Returns the child's wait status.
int removalKilledAtItsSecondEntry(const std::string& records, const std::string& item, const Manifest& manifest,
                                  const std::string& trustedRoot, const std::function<void()>& before) {
    // The child works on a copy of this process's memory, so nothing it sets reaches the parent;
    // what it leaves on disk and its wait status do.
    const pid_t child = ::fork();
    if (child == 0) {
        RemovalRecord::useFolder(records);
        before();
        int removals = 0;
        // SIGKILL cannot be caught and runs no destructors, so the removal gets no chance to tidy
        // up or drop its record. The counter reaches 2 before the second entry is touched, which
        // leaves one entry removed and the rest in place.
        const RemovalStepTestHook hook([&removals](RemovalStepTestHook::Step step, const std::string&) {
            if (step == RemovalStepTestHook::Step::remove && ++removals == 2) ::raise(SIGKILL);
        });
        // Reaching the end means the kill did not happen. _exit then leaves without running the
        // test program's exit handlers in the child, and status 0 tells the parent that no signal
        // ended it.
        SafeRemover::removePermanently(item, lstatIdentity(item), manifest, trustedRoot);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A run of three items killed in the middle of its second, a permanent removal, after the first
// had finished: the next start recovers the removal's record before the first scan, closes the
// run in the journal as interrupted with what recovery did, writes its report from the journal
// and the draft kept at the run's start, and says so, once. The report names every item with
// its state and the rules that were on; nobody cancelled it.
TEST(AppModelLaunchTest, ARunKilledDuringAPermanentRemovalIsRecoveredReportedAndToldAtTheNextStart) {
    LaunchFixture fixture;
    const std::string data = fixture.tree.folder(dataFolder).string();
    const std::string journalPath = data + "/execution-journal.jsonl";
    const std::string item = fixture.tree.folder("home/Projects/app/node_modules").string();
    Manifest manifest;
    for (const char* file : {"a/index.js", "b/index.js", "c.js"}) {
        fixture.tree.file("home/Projects/app/node_modules/" + std::string(file), 20);
    }
    // The empty key stands for the reviewed folder itself. Identities are read once the files are
    // in place, since adding a file changes its folder's own metadata.
    manifest.emplace("", lstatIdentity(item));
    for (const char* entry : {"a", "a/index.js", "b", "b/index.js", "c.js"}) {
        manifest.emplace(entry, lstatIdentity(item + "/" + entry));
    }
    // Built before the fork, so both processes hold the same random plan id: the child writes it
    // to the journal and the parent looks for it there.
    const AuditReport draft = draftOfThreeItemRun(fixture.home(), item);
    const Uuid plan = draft.plan.id;

    // The child is the app in the middle of its run; only SIGKILL ends it.
    const int status = removalKilledAtItsSecondEntry(data + "/removal-records", item, manifest, fixture.home(), [&] {
        // Exit code 1 is no signal, so a failed reservation stops the test at the WIFSIGNALED
        // check.
        if (!AuditReportRoom::reserve(data + "/Reports", draft)) ::_exit(1);
        ExecutionJournal journal(journalPath);
        journal.appendRecord(
            {{"event", "started"}, {"plan", plan.text()}, {"digest", "d"}, {"at", "2026-03-01T09:00:00Z"}});
        // The first item alone gets a result. The journal then has a started run with one of three
        // items settled, from which the report must work out the other two.
        const PlanItem& first = draft.plan.items[0];
        journal.appendResult(ItemResult{first.id, first.name, first.location, first.method,
                                        ItemOutcome{ItemOutcome::Removed{ByteCount{20}}}});
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(recordsIn(data + "/removal-records"), 1u) << "the killed removal left its record";

    fixture.start();
    // Copied inside the continuation, so it holds what the user had been told by then; it stays
    // empty if the continuation did not run.
    std::optional<std::vector<AlertPart>> toldBeforeTheScan;
    fixture.launch([&] { toldBeforeTheScan = fixture.model->alertParts(); });

    EXPECT_EQ(recordsIn(data + "/removal-records"), 0u) << "the folder keeps only its spare";
    // Recovery may have finished the removal or put the folder back. An empty folder and one
    // holding just node_modules both pass.
    for (const auto& entry : std::filesystem::directory_iterator(fixture.tree.path("home/Projects/app"))) {
        EXPECT_EQ(entry.path().filename(), "node_modules") << "no staging folder stays";
    }
    std::stringstream journalText;
    journalText << std::ifstream(journalPath).rdbuf();
    const std::string journal = journalText.str();
    // The test takes recovery's outcome from the journal instead of fixing it. Recovered events
    // without a "removed" result count as restored: one event and no such result give removed 0
    // and restored 1. The counts are made signed before the subtraction, as unsigned ones would
    // wrap below zero.
    const auto removed = static_cast<std::int64_t>(linesHolding(journal, "\"result\": \"removed\""));
    const auto restored = static_cast<std::int64_t>(linesHolding(journal, "\"event\": \"recovered\"")) - removed;
    EXPECT_GE(removed + restored, 1) << journal;
    EXPECT_EQ(linesHolding(journal, "\"event\": \"interrupted\""), 1u) << journal;
    EXPECT_NE(journal.find("\"recovered\": \"" + std::to_string(removed + restored) + "\""), std::string::npos)
        << journal;
    EXPECT_NE(journal.find("\"plan\": \"" + plan.text() + "\""), std::string::npos);
    // The interrupted event closes the run, so a search of the same journal finds no open one.
    EXPECT_TRUE(InterruptedRuns::find(journalPath).empty()) << "the next start has nothing to tell";
    ASSERT_TRUE(toldBeforeTheScan);
    // The parts are joined by single spaces into one paragraph, unlike the notices on unreadable
    // files, which stand apart by blank lines.
    EXPECT_EQ(*toldBeforeTheScan, (std::vector<AlertPart>{{L::alert::interruptedRun(1), " "},
                                                          {L::alert::interruptedRecovered(removed, restored), " "},
                                                          {L::alert::interruptedPartlyRemoved(), ""}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.model->reports().size() == 1; }, 30'000))
        << "Reports lists the interrupted run";
    std::stringstream reportText;
    reportText << std::ifstream(fixture.model->reports().front()).rdbuf();
    const std::string text = reportText.str();
    // Three items give one succeeded, one failed and one skipped. Where a reason follows, the
    // expected text stops at its opening words, so the rest of the wording may change.
    for (const std::string& line : {std::string("Protection profile 'Music Production' (114 rules)"),
                                    std::string("Items attempted: 3 · succeeded 1 · partly 0 · failed 1 · skipped 1\n"),
                                    "| elsewhere | " + fixture.home() + "/elsewhere | removed (20 bytes)",
                                    "| node_modules | " + item + " | FAILED: Interrupted: ",
                                    "| build | " + fixture.home() + "/Projects/app/build | skipped: Not reached: ",
                                    std::string("- Interrupted: ")}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("cancelled"), std::string::npos) << text;
    EXPECT_TRUE(AuditReportRoom::leftovers(data + "/Reports").empty()) << "the draft is done with";
}

// Two removals were killed half-way, each in a folder of its own; then the record of one was cut
// and the folder of the other renamed. The next start can finish neither: it says so once, before
// the first scan, naming where each left what it held, and keeps that in the journal.
TEST(AppModelLaunchTest, RemovalsThatCannotBeFinishedAreToldOnceAtTheNextStartWithWhereTheyAre) {
    LaunchFixture fixture;
    const std::string data = fixture.tree.folder(dataFolder).string();
    const std::string records = data + "/removal-records";
    // Kills a removal of "<folder>/node_modules" before its second entry is removed; returns the
    // name of the record it left.
    const auto removalKilledIn = [&](const std::string& folder) {
        const std::string item = fixture.tree.folder(folder + "/node_modules").string();
        Manifest manifest;
        for (const char* file : {"a.js", "b.js"}) fixture.tree.file(folder + "/node_modules/" + file, 20);
        // The empty entry is the removed folder itself, so its path gets no slash appended.
        for (const char* entry : {"", "a.js", "b.js"}) {
            manifest.emplace(entry, lstatIdentity(std::string(entry).empty() ? item : item + "/" + entry));
        }
        // The second removal finds the first one's record still in the folder. Noting the paths
        // there beforehand is what lets the loop below pick out the new one.
        std::vector<std::string> before;
        if (std::filesystem::exists(records)) {
            for (const auto& entry : std::filesystem::directory_iterator(records)) before.push_back(entry.path());
        }
        // Nothing is written to the journal and no draft is kept, so no interrupted run is told
        // later and the alert has a single part.
        removalKilledAtItsSecondEntry(records, item, manifest, fixture.home(), [] {});
        for (const auto& entry : std::filesystem::directory_iterator(records)) {
            const std::string name = entry.path().filename();
            if (isStagingFolderName(name) && std::find(before.begin(), before.end(), entry.path()) == before.end()) {
                return name;
            }
        }
        // Stands for a removal that left no record. After the first removal, resize_file would
        // then throw, as there is no file of that name.
        return std::string("no record");
    };
    const std::string cut = removalKilledIn("home/Projects/cut");
    std::filesystem::resize_file(records + "/" + cut, 40);
    const std::string renamed = removalKilledIn("home/Projects/renamed");
    // The record still names the old place, while the staging folder has moved along with its
    // parent.
    std::filesystem::rename(fixture.tree.path("home/Projects/renamed"), fixture.tree.path("home/Projects/later"));

    fixture.start();
    std::optional<std::vector<AlertPart>> toldBeforeTheScan;
    fixture.launch([&] { toldBeforeTheScan = fixture.model->alertParts(); });

    const std::string cutRecord = fixture.tree.path(dataFolder + ("removal-records/" + cut)).string();
    // The staging folder bears the same name as its record. The path told is the one recorded,
    // below "renamed", though the folder now lies below "later".
    const std::string renamedStaging = fixture.tree.path("home/Projects/renamed/" + renamed).string();
    ASSERT_TRUE(toldBeforeTheScan);
    // A directory is listed in no fixed order, so the two paths may be told either way round.
    const std::vector<std::vector<AlertPart>> either{
        {{L::alert::interruptedLeft(cutRecord + "\n" + renamedStaging), ""}},
        {{L::alert::interruptedLeft(renamedStaging + "\n" + cutRecord), ""}}};
    EXPECT_NE(std::find(either.begin(), either.end(), *toldBeforeTheScan), either.end())
        << testing::englishLocalizer()->text(toldBeforeTheScan->empty() ? LocalizedMessage::verbatim("nothing")
                                                                        : toldBeforeTheScan->front().message);
    std::stringstream journal;
    journal << std::ifstream(data + "/execution-journal.jsonl").rdbuf();
    EXPECT_EQ(linesHolding(journal.str(), "\"event\": \"unrecordedStaging\""), 2u) << journal.str();
    EXPECT_TRUE(std::filesystem::exists(fixture.tree.path("home/Projects/later/" + renamed))) << "left as it was";
    // The next look, as a run takes, says nothing again.
    RemovalRecovery::recoverAll();
    // The launch has already taken what was left. An empty list here means the second look did not
    // note the same two again.
    EXPECT_EQ(RemovalRecovery::takeLeft(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
