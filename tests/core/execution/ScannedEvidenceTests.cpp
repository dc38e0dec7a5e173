/*
 * Runs scan, plan, change and execution end to end against real candidate providers, to show that
 * an item is kept once the evidence it was offered on has moved. A case table names a home
 * builder, the items the plan must hold, a change made after planning, and the items that must
 * then stay with their exact reason. One shared routine plays each case in a fresh fixture home,
 * and compares both the report and the disk with the expectation. The order is fixed: the builder
 * sets the scan scope and files first, the plan is taken next, and the change comes before the
 * run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/providers/backup/DeviceBackupProvider.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"
#include "core/providers/hidden/HiddenHomeCleanupProvider.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/providers/runner/ActionsRunnerProvider.h"
#include "support/DeletionMethods.h"
#include "support/TarBuilder.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The reason an item was kept for; "removed" when it left its place, removed or moved to the Trash.
std::string outcomeText(const ItemOutcome& outcome) {
    // The English text is compared word for word with the case table, so rewording a skip reason
    // in the catalog means updating the constants below.
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value)) return skipped->reason.english;
    // The prefix keeps a failure from passing as a skip: no expected reason starts with it, so an
    // item that was meant to be kept but failed with the same words is still a mismatch.
    if (const auto* failed = std::get_if<ItemOutcome::Failed>(&outcome.value))
        return "failed: " + failed->reason.english;
    if (outcome.is<ItemOutcome::Removed>() || outcome.is<ItemOutcome::MovedToTrash>()) return "removed";
    // An outcome not handled above, such as a cancelled item, gives a word that equals neither
    // "removed" nor an expected reason, so the comparison fails visibly.
    return "other";
}

// A fixture home scanned by one real source, everything it offers planned for permanent removal,
// the world changed, then the plan carried out by an engine acting for the same user.
struct ScannedHome {
    testing::EngineFixture engine;
    // A reference into engine, so engine has to be declared before it. A copied ScannedHome would
    // still point at the tree of the first one, which is why the builders and changes take the
    // home by reference.
    testing::FixtureTree& tree = engine.tree;
    ScanScope scope;
    testing::ProviderEvents events;

    // The scan and the run at the time of day, as the rules judge how recently something changed.
    ScannedHome() { engine.now = std::chrono::time_point_cast<Timestamp::duration>(std::chrono::system_clock::now()); }

    std::string path(const std::string& rel) const { return engine.home + "/" + rel; }
    // Built when the scan starts, so scope settings made by a builder count, while settings made
    // after plan() no longer reach the scan.
    ScanContext context() const {
        ScanContextFields fields = testing::contextFields(engine.home, scope);
        fields.protection = engine.protection();
        // The closure holds its own copy of the time, so the scan sees one frozen moment, the same
        // value the planner is given afterwards.
        fields.now = [now = engine.now] { return now; };
        return ScanContext(std::move(fields));
    }
    // Sets the modification time of a file below the home, `age` before now.
    void age(const std::string& rel, std::chrono::hours age) {
        // last_write_time takes times of the file clock, so the age is subtracted from that
        // clock's present and not from engine.now. Writing to the file again resets its time, so
        // call this after the last write.
        fs::last_write_time(path(rel), fs::file_time_type::clock::now() - age);
    }

    // The scan fills events.candidates, and the planner then reads that same list together with
    // the chosen ids. Calling it is the moment of review: what the disk holds now is what the
    // later run compares against.
    DeletionPlan plan(const CandidateProvider& source) {
        source.scan(context(), events.emit());
        std::set<CandidateID> selection;
        for (const auto& candidate : events.candidates) {
            // Blocked candidates are left out of the selection, so a source that offers an
            // expected item with a blocking restriction shows up as a missing entry in the plan
            // comparison.
            if (candidate.isSelectable()) selection.insert(candidate.id);
        }
        return DeletionPlanner{engine.protection(), testing::permanent}.makePlan(selection, events.candidates,
                                                                                 engine.now);
    }
    ExecutionReport run(const DeletionPlan& plan) {
        // The engine is created at run time from the fixture's services, after the case has made
        // its change, for example to the list of running processes. Progress events are dropped
        // because the cases judge the final report and the disk.
        ExecutionEngine executor(engine.services());
        return executor.execute(plan, engine.options(), [](const ExecutionEvent&) {});
    }
};

// Each case builds a home for one source, which offers every item named in `planned`; after the
// scan `change` moves what one or more of them were offered on. The items in `kept` must stay,
// each with the reason given, while every other planned item still goes.
struct EvidenceChangeCase {
    const char* name;
    // Returns a shared pointer to the base type because the builders create different providers.
    // It may also adjust the home's scope, as the project, archive and nvm builders do.
    std::function<std::shared_ptr<const CandidateProvider>(ScannedHome&)> build;
    // Paths below the home, in free order, since both sides are sorted before they are compared.
    // The list must be complete: an extra item in the plan fails the case just as a missing one
    // does.
    std::vector<std::string> planned;
    std::function<void(ScannedHome&)> change;
    // An empty list means that the change must not hold anything back. Paths must be spelled as in
    // planned, because an entry is looked up by comparing full path strings.
    std::vector<std::pair<std::string, std::string>> kept;  // item below the home, reason's English text
};

void expectKeptWithReasons(const EvidenceChangeCase& c) {
    SCOPED_TRACE(c.name);
    ScannedHome home;
    const auto source = c.build(home);
    const auto plan = home.plan(*source);
    std::vector<std::string> planned;
    for (const auto& item : plan.items) planned.push_back(item.location);
    std::vector<std::string> expected;
    for (const auto& rel : c.planned) expected.push_back(home.path(rel));
    // The cases promise nothing about the planner's order, so both lists are sorted. Unlike a set,
    // sorted vectors still reveal an item that was planned twice.
    std::ranges::sort(planned);
    std::ranges::sort(expected);
    // A wrong plan would make the later checks meaningless, so the case ends here. ASSERT returns
    // from this function alone, and the loop in the test goes on with the next case.
    ASSERT_EQ(planned, expected);

    c.change(home);
    const auto report = home.run(plan);
    // Results are matched to plan items by position below, so the two lists must have the same
    // length before anything is indexed.
    ASSERT_EQ(report.results.size(), plan.items.size());
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const auto& location = plan.items[index].location;
        // Starts from the expectation that the item goes; a matching entry in kept replaces it
        // with the reason for staying. Thus untouched neighbours are checked too, and a change
        // that holds back too much fails the case.
        std::string reason = "removed";
        for (const auto& [rel, text] : c.kept) {
            if (home.path(rel) == location) reason = text;
        }
        EXPECT_EQ(outcomeText(report.results[index].outcome), reason) << location;
        // Looks at the disk as well as the report: the path must exist exactly when a reason to
        // keep it is expected. A report that claims a removal that never happened is caught here.
        EXPECT_EQ(testing::present(location), reason != "removed") << location;
    }
}

// The count takes in the folder itself: the npm cache with index and content is 1 + 2 = 3 items.
// An equal count before and after shows that the change was noticed by something other than the
// number of entries.
const std::string contentsChanged3 =
    "The contents changed after review (3 items then, 3 now). Nothing was removed; review it again.";
// One entry was added to the same cache, so 3 becomes 4. A symbolic link and a second hard link
// each count as one entry of the folder.
const std::string contentsChanged3To4 =
    "The contents changed after review (3 items then, 4 now). Nothing was removed; review it again.";
// Expected where the item itself was swapped for another, as opposed to a change among the things
// inside it.
const std::string itemChanged = "The item changed since it was scanned (renamed, replaced or modified).";
// Expected where the item is untouched but a file outside it, or its place among its neighbours,
// no longer supports the rule that offered it.
const std::string ruleCheckChanged =
    "What its rule checked changed after the review. Nothing was removed; review it again.";

// Two shared caches of the development source, each a folder of two files.
std::shared_ptr<const CandidateProvider> twoCaches(ScannedHome& home) {
    // Changes in the cases touch the npm cache alone, so the pip cache acts as the control that
    // must still be removed.
    home.tree.file("home/.npm/_cacache/index", 10);
    home.tree.file("home/.npm/_cacache/content", 20);
    home.tree.file("home/Library/Caches/pip/wheel", 30);
    home.tree.file("home/Library/Caches/pip/http", 40);
    return std::make_shared<DevelopmentCacheProvider>();
}

// Five npm debug logs a day apart, newest first: the two oldest are offered, beside the pip cache.
std::shared_ptr<const CandidateProvider> npmLogs(ScannedHome& home) {
    home.tree.file("home/Library/Caches/pip/wheel", 30);
    // Day 1 is the newest log at 24 hours and day 5 the oldest at 120. Logs 1, 2 and 3 are the
    // three newest and stay, which leaves 4 and 5 to be offered. Removing log 1 later moves 4 into
    // the newest three.
    for (int day = 1; day <= 5; ++day) {
        const std::string log = ".npm/_logs/" + std::to_string(day) + "-debug-0.log";
        home.tree.file("home/" + log, 100 + day);
        // Has to follow the write above, which would otherwise leave the log with the present time
        // and destroy the order by age.
        home.age(log, std::chrono::hours(24 * day));
    }
    return std::make_shared<DevelopmentCacheProvider>();
}

// A Node project and a Rust project below ~/Code, each with what a build left in it.
std::shared_ptr<const CandidateProvider> twoProjects(ScannedHome& home) {
    home.scope.projectRoots = {"~/Code"};
    home.tree.file("home/Code/web/package.json", "{}");
    // An ordinary source file beside the build output; it is absent from the expected plan, so
    // offering it would fail the case.
    home.tree.file("home/Code/web/src/index.js", 10);
    home.tree.file("home/Code/web/node_modules/left-pad/index.js", 20);
    // The web project thus has two offered folders, node_modules and build, while the tool project
    // has target. A change to package.json must hold back the first two and let target go.
    home.tree.file("home/Code/web/build/CMakeCache.txt", 30);
    home.tree.file("home/Code/tool/Cargo.toml", "[package]");
    home.tree.file("home/Code/tool/target/.rustc_info.json", "{}");
    return std::make_shared<ProjectEnvironmentProvider>();
}

// Two archived photos, each with a verified copy in ~/Backup.
std::shared_ptr<const CandidateProvider> twoArchivedCopies(ScannedHome& home) {
    // Both settings must be in place before the scan, which reads the scope to know that copies
    // are to be verified and where they lie.
    home.scope.verifyDuplicates = true;
    home.scope.archiveDestinationRoots = {"~/Backup"};
    home.tree.file("home/Photos (Archive)/a.jpg", "the bytes of a");
    home.tree.file("home/Photos (Archive)/b.jpg", "the bytes of b");
    // The bytes match those of the archived photo, so the pair counts as a copy. The backup is the
    // one that stays and is never in the plan.
    home.tree.file("home/Backup/a.jpg", "the bytes of a");
    home.tree.file("home/Backup/b.jpg", "the bytes of b");
    return std::make_shared<ArchiveDuplicateProvider>();
}

// A runner at version 2.312.0 beside the externals of two older versions.
std::shared_ptr<const CandidateProvider> runnerWithOldExternals(ScannedHome& home) {
    home.tree.file("home/actions-runner/run.sh", "#!/bin/sh\n");
    // The version sits inside a key of this JSON file. One case rewrites the file with 2.311.0 and
    // expects both old folders to be kept, since both were offered on what it said.
    home.tree.file("home/actions-runner/bin/Runner.Listener.deps.json", R"({"Runner.Listener/2.312.0":1})");
    // The folder for 2.312.0 matches the runner's own version and must not be offered; the
    // expected plan lists just the two older ones.
    for (const char* version : {"2.310.0", "2.311.0", "2.312.0"}) {
        home.tree.file("home/actions-runner/externals." + std::string(version) + "/node/bin", 10);
    }
    return std::make_shared<ActionsRunnerProvider>();
}

// Puts a link to a file outside the npm cache in it, or a second name of that file.
std::function<void(ScannedHome&)> fileOutsideNamedIn(bool secondName) {
    // The flag is captured by value because the returned closure runs long after this call has
    // ended.
    return [secondName](ScannedHome& home) {
        home.tree.file("home/Documents/notes.txt", "mine");
        if (secondName) {
            // The new name comes first and the existing file second. Both names then lead to the
            // same file, whereas the link in the other branch is an entry of its own that holds a
            // path.
            home.tree.hardLink("home/.npm/_cacache/notes", "home/Documents/notes.txt");
        } else {
            home.tree.symlink("home/.npm/_cacache/notes", home.path("Documents/notes.txt"));
        }
    };
}

// nvm with a prebuilt download of Node 20.11.1 and a source download of 18.0.0, each holding only
// its release's archive, all of it an hour old.
std::shared_ptr<const CandidateProvider> nvmDownloads(ScannedHome& home) {
    // The nvm downloads are expected in the plan with this setting on, so it has to be set before
    // the scan.
    home.scope.includeAdvancedReview = true;
    const std::string binary = "node-v20.11.1-darwin-arm64";
    testing::TarBuilder prebuilt;
    // The archives are real compressed tar streams whose entries sit below a folder named after
    // the release, the prebuilt one as xz and the source one as gzip, so a rule that reads inside
    // them finds matching names.
    prebuilt.directory(binary + "/").directory(binary + "/bin/").file(binary + "/bin/node", "program");
    home.tree.file("home/.nvm/nvm.sh", "# nvm");
    home.tree.file("home/.nvm/.cache/bin/" + binary + "/" + binary + ".tar.xz",
                   testing::xzStream(prebuilt.endMarker().bytes()));
    testing::TarBuilder source;
    source.directory("node-v18.0.0/").file("node-v18.0.0/configure", "#!/bin/sh");
    home.tree.file("home/.nvm/.cache/src/node-v18.0.0/node-v18.0.0.tar.gz",
                   testing::gzipMember(source.endMarker().bytes()));
    // Runs after the last file is written, because creating an entry refreshes the time of its
    // parent folder. The walk covers files and folders below .nvm but not .nvm itself, and paths
    // are made relative to the tree because setModificationTime expects them so.
    for (const auto& entry : fs::recursive_directory_iterator(home.path(".nvm"))) {
        home.tree.setModificationTime(entry.path().lexically_relative(home.tree.path("")),
                                      std::chrono::system_clock::now() - std::chrono::hours(1));
    }
    return std::make_shared<HiddenHomeCleanupProvider>();
}

// Two device backups of two files each.
std::shared_ptr<const CandidateProvider> twoBackups(ScannedHome& home) {
    const std::string root = "home/Library/Application Support/MobileSync/Backup/";
    for (const char* device : {"phone", "tablet"}) {
        // Each backup comes to four items: the device folder, Manifest.db, the folder 00 and the
        // file 0011. Adding 0012 to the tablet later makes five, the numbers its expected reason
        // names.
        home.tree.file(root + device + "/Manifest.db", 50);
        home.tree.file(root + device + "/00/0011", 60);
    }
    return std::make_shared<DeviceBackupProvider>();
}

// The same folder as the root in twoBackups, here relative to the home and so without the leading
// "home/".
const std::string backups = "Library/Application Support/MobileSync/Backup/";

TEST(ScannedEvidence, AnItemWhoseEvidenceMovedAfterTheScanIsKeptAndTheRestGoes) {
    const std::vector<std::string> caches{".npm/_cacache", "Library/Caches/pip"};
    const std::vector<std::string> logs{"Library/Caches/pip", ".npm/_logs/4-debug-0.log", ".npm/_logs/5-debug-0.log"};
    const std::vector<std::string> builds{"Code/web/node_modules", "Code/web/build", "Code/tool/target"};
    // The order matters here, since the cases refer to these entries by index when they name what
    // is kept; the same holds for downloads below.
    const std::vector<std::string> oldExternals{"actions-runner/externals.2.310.0", "actions-runner/externals.2.311.0"};
    const std::vector<std::string> downloads{".nvm/.cache/bin/node-v20.11.1-darwin-arm64",
                                             ".nvm/.cache/src/node-v18.0.0"};
    const std::string nvmMissing =
        "Excluded now — ~/.nvm does not look like an nvm installation (nvm.sh is missing). Nothing was removed.";
    // Columns are name, builder, planned items, change and kept items. Cases without a change
    // prove that the evidence check does not hold back items needlessly. The edited backup copy
    // swaps "a" for "A", so both texts are 14 bytes long and the size cannot give the edit away.
    // Rewriting CMakeCache.txt alters the folder that is offered, so the reason is changed
    // contents, whereas package.json lies outside the offered folders and gives the rule-check
    // reason.
    const EvidenceChangeCase cases[] = {
        {"a cache its tool started using",
         twoCaches,
         caches,
         [](ScannedHome& home) { home.engine.processes->processes = {testing::process(300, "npm")}; },
         {{".npm/_cacache", "npm is running now. Quit it, then review the item again."}}},
        {"a file inside a cache touched",
         twoCaches,
         caches,
         [](ScannedHome& home) { home.age(".npm/_cacache/index", std::chrono::hours(1)); },
         {{".npm/_cacache", contentsChanged3}}},
        {"a file inside a cache linked from outside it",
         twoCaches,
         caches,
         [](ScannedHome& home) { home.tree.hardLink("home/Documents/index", "home/.npm/_cacache/index"); },
         {{".npm/_cacache", contentsChanged3}}},
        {"a link to a file outside put in a cache",
         twoCaches,
         caches,
         fileOutsideNamedIn(false),
         {{".npm/_cacache", contentsChanged3To4}}},
        {"a second name of a file outside put in a cache",
         twoCaches,
         caches,
         fileOutsideNamedIn(true),
         {{".npm/_cacache", contentsChanged3To4}}},
        {"a cache moved away and another put in its place",
         twoCaches,
         caches,
         [](ScannedHome& home) {
             // The old folder lives on under another name while a new one takes its path with the
             // same two file names and the same arguments. Names and count therefore match the
             // scan, and the replacement has to be noticed through the folder itself.
             fs::rename(home.path(".npm/_cacache"), home.path(".npm/moved"));
             home.tree.file("home/.npm/_cacache/index", 10);
             home.tree.file("home/.npm/_cacache/content", 20);
         },
         {{".npm/_cacache", itemChanged}}},
        {"old logs while npm runs",
         npmLogs,
         logs,
         [](ScannedHome& home) { home.engine.processes->processes = {testing::process(301, "npm")}; },
         {{".npm/_logs/4-debug-0.log", "npm is running now. Quit it, then review the item again."},
          {".npm/_logs/5-debug-0.log", "npm is running now. Quit it, then review the item again."}}},
        {"an old log now among the three newest",
         npmLogs,
         logs,
         [](ScannedHome& home) { fs::remove(home.path(".npm/_logs/1-debug-0.log")); },
         {{".npm/_logs/4-debug-0.log", ruleCheckChanged}, {".npm/_logs/5-debug-0.log", ruleCheckChanged}}},
        {"old logs while nothing changed", npmLogs, logs, [](ScannedHome&) {}, {}},
        {"the project's repository committed to and its own file read",
         [](ScannedHome& home) {
             // The repository must exist at scan time, so that the later change is activity in a
             // known repository and not the appearance of a new one.
             home.tree.file("home/Code/web/.git/HEAD", "ref: refs/heads/main\n");
             return twoProjects(home);
         },
         builds,
         [](ScannedHome& home) {
             home.tree.file("home/Code/web/.git/objects/ab/cdef", 40);
             // Makes sure that the folder's own time moves as well. Activity in .git is not part
             // of what the build folders were offered on, so the case expects nothing to be kept.
             fs::last_write_time(home.path("Code/web/.git"), fs::file_time_type::clock::now());
             // Opens package.json and reads one character, leaving contents and modification time
             // alone. Reading a project's file must not count as changing it.
             std::ifstream(home.path("Code/web/package.json")).get();
         },
         {}},
        {"the project's own file removed",
         twoProjects,
         builds,
         [](ScannedHome& home) { fs::remove(home.path("Code/web/package.json")); },
         {{"Code/web/node_modules", ruleCheckChanged}, {"Code/web/build", ruleCheckChanged}}},
        {"the project's own file rewritten",
         twoProjects,
         builds,
         [](ScannedHome& home) { home.tree.file("home/Code/web/package.json", R"({"name":"web"})"); },
         {{"Code/web/node_modules", ruleCheckChanged}, {"Code/web/build", ruleCheckChanged}}},
        {"the build tool's marker rewritten",
         twoProjects,
         builds,
         [](ScannedHome& home) { home.tree.file("home/Code/web/build/CMakeCache.txt", 31); },
         {{"Code/web/build",
           "The contents changed after review (2 items then, 2 now). Nothing was removed; review it again."}}},
        {"the copy that stays edited",
         twoArchivedCopies,
         {"Photos (Archive)/a.jpg", "Photos (Archive)/b.jpg"},
         [](ScannedHome& home) { home.tree.file("home/Backup/a.jpg", "the bytes of A"); },
         {{"Photos (Archive)/a.jpg",
           "The verified survivor could not be re-confirmed (missing, changed, or no longer local)."}}},
        {"the copy that stays removed",
         twoArchivedCopies,
         {"Photos (Archive)/a.jpg", "Photos (Archive)/b.jpg"},
         [](ScannedHome& home) { fs::remove(home.path("Backup/b.jpg")); },
         {{"Photos (Archive)/b.jpg",
           "The verified survivor could not be re-confirmed (missing, changed, or no longer local)."}}},
        {"a runner whose version files stay", runnerWithOldExternals, oldExternals, [](ScannedHome&) {}, {}},
        {"the runner gone back to an old version",
         runnerWithOldExternals,
         oldExternals,
         [](ScannedHome& home) {
             // The running version becomes one of the offered ones, so deleting externals.2.311.0
             // would now hit the version in use. The 2.310.0 folder is held back too, because it
             // was judged by the same file.
             home.tree.file("home/actions-runner/bin/Runner.Listener.deps.json", R"({"Runner.Listener/2.311.0":1})");
         },
         {{oldExternals[0], ruleCheckChanged}, {oldExternals[1], ruleCheckChanged}}},
        {"the runner's externals linked to an old version",
         runnerWithOldExternals,
         oldExternals,
         [](ScannedHome& home) { home.tree.symlink("home/actions-runner/externals", "externals.2.311.0"); },
         {{oldExternals[0], ruleCheckChanged}, {oldExternals[1], ruleCheckChanged}}},
        {"nothing the rule read changed", nvmDownloads, downloads, [](ScannedHome&) {}, {}},
        {"nvm itself removed",
         nvmDownloads,
         downloads,
         [](ScannedHome& home) { fs::remove(home.path(".nvm/nvm.sh")); },
         {{downloads[0], nvmMissing}, {downloads[1], nvmMissing}}},
        {"a backup made again",
         twoBackups,
         {backups + "phone", backups + "tablet"},
         [](ScannedHome& home) { home.tree.file("home/" + backups + "tablet/00/0012", 70); },
         {{backups + "tablet",
           "The contents changed after review (4 items then, 5 now). Nothing was removed; review it again."}}},
    };
    // The home is created inside the call, so files, processes and scope settings of one case
    // cannot leak into the next.
    for (const auto& c : cases) expectKeptWithReasons(c);
}

}  // namespace
}  // namespace qm
