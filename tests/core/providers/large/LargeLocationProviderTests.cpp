/*
 * Runs LargeLocationProvider over temporary home folders and checks what it emits: first a
 * coverage record for each folder it measured, then candidate rows for the largest of them.
 * LargeRun joins the fixture tree to the event recorder, so a test lays out files, calls scan and
 * compares records(), sequence or candidates with exact text. Ranking and row building are also
 * called directly, on measurements made in memory by measuredFolder. The recorder appends and is
 * not reset here, so each scenario starts a fresh LargeRun. Where a preparation is tested, it has
 * to run before the scan and share that scan's sharedMeasurements.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/large/LargeLocationProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
namespace large = L::core::largeLocation;

// The home's folders only: no system roots and no coverage of "/".
ScanScope homeScope(std::vector<std::string> excluded = {}) {
    ScanScope scope;
    // With root coverage left on, as in a plain ScanScope, the scan adds a record for system
    // folders of the machine it runs on, and the exact comparisons of records() would differ from
    // one machine to the next.
    scope.includeRootCoverage = false;
    scope.excludedPaths = std::move(excluded);
    return scope;
}

// A record in a line: its path and its status case.
std::string describe(const LocationCoverage& record) {
    const auto& status = record.status.value;
    // The reason's wording becomes part of the line, so comparing lines checks the text shown to
    // the user as well as the status.
    if (const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&status)) {
        return record.path + " " + notScanned->reason.english;
    }
    if (const auto* access = std::get_if<LocationStatus::AccessRequired>(&status)) {
        return record.path + " access " + std::string(json::rawValue(access->permission));
    }
    if (const auto* partial = std::get_if<LocationStatus::Partial>(&status)) {
        return record.path + " partial denied " + std::to_string(partial->denied);
    }
    // A status none of the branches knows reads "other", so an unexpected case fails the
    // comparison instead of passing for a scanned folder.
    return record.path + (std::holds_alternative<LocationStatus::Scanned>(status) ? " scanned" : " other");
}

// Deriving from the recorder lets scan() hand the provider this object's own emit(), which
// captures this: a LargeRun has to stay where it is while a scan is running.
struct LargeRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    // Initialised after tree, which it uses: members are set up in the order they are declared, so
    // tree has to stay above home.
    std::string home = tree.folder("home").string();

    void scan(const ScanContext& context, std::int64_t topCount = 30) {
        LargeLocationProvider(topCount).scan(context, emit());
    }
    void scan(ScanScope scope = homeScope()) { scan(testing::makeContext(home, std::move(scope))); }
    Strings records() const {
        Strings result;
        for (const auto& record : coverage) result.push_back(describe(record));
        return result;
    }
};

// Builds the path and result pair that the provider ranks, with nothing read from disk. With
// nullopt the allocated size stays unset, which is a different state from a size of 0 although
// both rank alike.
LargeLocationProvider::Measured measuredFolder(std::string path, std::optional<std::uint64_t> allocated) {
    MeasurementResult result;
    result.size.basis = SizeBasis::measured;
    if (allocated) result.size.allocated = ByteCount{*allocated};
    return {std::move(path), result};
}

TEST(LargeLocationProviderTest, DescriptorAndRootsByScope) {
    EXPECT_EQ(LargeLocationProvider(30).descriptor(), ProviderRegistry::descriptor("largeLocations"));
    // A negative limit is raised to 0, which means no rows.
    EXPECT_EQ(LargeLocationProvider(-1).topCount(), 0);
    // The home given here need not exist, so the expected lists hold on any machine: roots() has
    // to go by the scope and the home path, without dropping folders that are absent.
    const auto roots = [](bool deep, bool library, bool rootCoverage) {
        ScanScope scope;
        scope.deepScan = deep;
        scope.includeSystemLibrary = library;
        scope.includeRootCoverage = rootCoverage;
        return LargeLocationProvider::roots(testing::makeContext("/Users/a", scope));
    };
    const Strings system{"/Library", "/Applications", "/opt", "/private/var"};
    EXPECT_EQ(roots(false, false, false), (Strings{"/Users/a", "/Users/Shared"}));
    // Either flag alone, the deep scan here or the system library below, brings in the same four
    // system folders. The root "/" depends on its own flag and comes last.
    EXPECT_EQ(roots(true, false, false),
              (Strings{"/Users/a", "/Users/Shared", "/Library", "/Applications", "/opt", "/private/var"}));
    EXPECT_EQ(roots(false, true, true),
              (Strings{"/Users/a", "/Users/Shared", "/Library", "/Applications", "/opt", "/private/var", "/"}));
    EXPECT_EQ(roots(false, false, true), (Strings{"/Users/a", "/Users/Shared", "/"}));
}

TEST(LargeLocationProviderTest, EveryFolderOfTheHomeMeasuredThenTheLargestAsRows) {
    LargeRun run;
    run.tree.file("home/Music/a", 5000);
    run.tree.file("home/.cache/a", 50'000);
    run.tree.folder("home/Empty");
    // The excluded folder and the loose file are the biggest things in the home, so either would
    // head the rows if it slipped through. The link to Music would count the same files twice.
    run.tree.file("home/Skipped/a", 100'000);
    run.tree.file("home/loose", 100'000);
    run.tree.symlink("home/Link", "Music");
    auto fields = testing::contextFields(run.home, homeScope({"~/Skipped"}));
    // Each reading of this clock moves it on by one second. The counter sits behind a shared
    // pointer so that copies of the clock function advance the same count.
    auto ticks = std::make_shared<int>(0);
    fields.now = [ticks] { return testing::fixedNow + std::chrono::seconds((*ticks)++); };
    run.scan(ScanContext(std::move(fields)));
    const std::string home = run.home;
    // Records come in name order (.cache, Empty, Music), rows by size: 50,000 bytes, 5,000 bytes,
    // then the empty folder. The rows have to wait for the last record, since the ranking needs
    // all sizes.
    EXPECT_EQ(run.sequence, (Strings{"coverage " + home + "/.cache", "coverage " + home + "/Empty",
                                     "coverage " + home + "/Music", "candidate " + home + "/.cache",
                                     "candidate " + home + "/Music", "candidate " + home + "/Empty"}));
    EXPECT_EQ(run.records(), (Strings{home + "/.cache scanned", home + "/Empty scanned", home + "/Music scanned"}));
    // One second means two consecutive readings of the clock, at the start and the end of the
    // folder; a further reading in between would make it 2.
    EXPECT_EQ(run.coverage[0].duration, 1);

    const Candidate& cache = run.at(home + "/.cache");
    EXPECT_EQ(cache.id.rawValue, "info:large:" + home + "/.cache");
    EXPECT_EQ(cache.providerID, LargeLocationProvider::providerID);
    EXPECT_EQ(cache.group, "Largest locations");
    // The shown name shortens the home to "~", while the id above keeps the full path.
    EXPECT_EQ(cache.name, LocalizedMessage::verbatim("~/.cache"));
    EXPECT_EQ(cache.owner(), std::nullopt);
    EXPECT_EQ(cache.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(cache.priority, Priority::keepByDefault);
    EXPECT_EQ(cache.summary, large::summaryNoRule());
    EXPECT_EQ(cache.consequence, large::consequence());
    EXPECT_EQ(cache.uncertainty(), (std::vector<LocalizedMessage>{large::uncertaintyOverlap()}));
    // The row informs and offers no action: the restriction, the empty list of methods and the
    // missing recommendation have to agree, or a whole folder such as ~/.cache could be picked for
    // deletion.
    EXPECT_EQ(cache.restrictions(), (std::vector<Restriction>{{Restriction::NotDeletableHere{large::restriction()}}}));
    EXPECT_EQ(cache.protection(), ProtectionDecision::unprotected);
    EXPECT_TRUE(cache.availableMethods.empty());
    EXPECT_FALSE(cache.isRecommended);
    ASSERT_EQ(cache.evidence.size(), 1u);
    EXPECT_EQ(cache.evidence[0].title, large::evidenceMeasuredSize(cache.size.displayText()));
    // The tree below .cache holds one file and no subfolder, so the "1 folder" is .cache itself.
    EXPECT_EQ(cache.evidence[0].detail->english, "1 file, 1 folder");
    EXPECT_EQ(cache.evidence[0].ruleID, RuleID("L"));
}

TEST(LargeLocationProviderTest, TopCountCutsTheRowsNotTheRecords) {
    // Pairs of limit and expected rows for two folders. A limit of 5 gives the 2 rows there are,
    // and a limit of 0 still leaves both coverage records.
    for (const auto& [topCount, rows] : std::vector<std::pair<std::int64_t, std::size_t>>{{0, 0}, {1, 1}, {5, 2}}) {
        LargeRun run;
        run.tree.file("home/A/a", 10);
        run.tree.file("home/B/a", 10);
        run.scan(testing::makeContext(run.home, homeScope()), topCount);
        EXPECT_EQ(run.coverage.size(), 2u) << topCount;
        EXPECT_EQ(run.candidates.size(), rows) << topCount;
    }
}

TEST(LargeLocationProviderTest, RankingIsStableAndCountsAnAbsentSizeAsZero) {
    // Equal sizes keep their input order: equal1 stays before equal2, and "none", counted as 0,
    // stays before "zero". Ranking an absent size below 0 would swap the last two.
    const auto ranked = LargeLocationProvider::sortLargestFirst(
        {measuredFolder("none", std::nullopt), measuredFolder("zero", 0), measuredFolder("equal1", 10),
         measuredFolder("big", 100), measuredFolder("equal2", 10)},
        30);
    Strings order;
    for (const auto& [path, result] : ranked) order.push_back(path);
    EXPECT_EQ(order, (Strings{"big", "equal1", "equal2", "none", "zero"}));
    EXPECT_EQ(LargeLocationProvider::sortLargestFirst({measuredFolder("a", 1), measuredFolder("b", 2)}, 1).size(), 1u);
    // Absent against 0 is a tie, and a tie has to answer false, as a sort's strict ordering
    // demands.
    EXPECT_FALSE(LargeLocationProvider::largerFirst(measuredFolder("a", std::nullopt), measuredFolder("b", 0)));
    EXPECT_TRUE(LargeLocationProvider::largerFirst(measuredFolder("a", 1), measuredFolder("b", std::nullopt)));
}

TEST(LargeLocationProviderTest, RowsOfProtectedAndPartlyReadFolders) {
    const std::string home = "/Users/a";
    auto fields = testing::contextFields(home, homeScope());
    // The exclusion is what makes /Users/a/Kept protected; no such folder is needed on disk.
    const Exclusion keep{.id = *Uuid::parse("0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F"), .path = home + "/Kept"};
    fields.protection = ProtectionEngine(MusicProductionProfile::profile(home), {keep}, home);
    const ScanContext context(std::move(fields));

    auto kept = measuredFolder(home + "/Kept", 2000);
    const Candidate protectedRow = LargeLocationProvider::makeRow(context, kept);
    ASSERT_TRUE(protectedRow.protection()->isProtected);
    const LocalizedMessage reason = protectedRow.protection()->reasons.front();
    EXPECT_EQ(protectedRow.itemClass, ItemClass::protected_);
    // A protected row has no priority at all, whereas the ordinary row above carries
    // keepByDefault.
    EXPECT_EQ(protectedRow.priority, std::nullopt);
    EXPECT_EQ(protectedRow.summary, LargeLocationProvider::protectedSummary(reason));
    EXPECT_EQ(protectedRow.summary.english, "Large and protected: " + reason.english);
    // The measured size comes first and each protection reason adds one entry, so evidence[1]
    // belongs to the first reason.
    EXPECT_EQ(protectedRow.evidence.size(), 1 + protectedRow.protection()->reasons.size());
    EXPECT_EQ(protectedRow.evidence[1].source, EvidenceSource{EvidenceSource::ProtectionProfile{}});
    EXPECT_TRUE(protectedRow.availableMethods.empty());

    auto partial = measuredFolder(home + "/Library", 1000);
    // The partial basis puts "≥" before the size, and each count that is not zero adds its own
    // entry: 2 denied and 1 hard link give three entries with the size. The 1000 bytes read 1.00
    // kB, in decimal units.
    partial.second.size.basis = SizeBasis::partial;
    partial.second.size.editRareCounts().deniedCount = 2;
    partial.second.size.editRareCounts().hardLinkDuplicatesSkipped = 1;
    const Candidate partialRow = LargeLocationProvider::makeRow(context, partial);
    EXPECT_EQ(partialRow.name, LocalizedMessage::verbatim("~/Library"));
    ASSERT_EQ(partialRow.evidence.size(), 3u);
    EXPECT_EQ(partialRow.evidence[0].title.english, "Measured allocated size: ≥ 1.00 kB");
    EXPECT_EQ(partialRow.evidence[1].title.english, "2 locations inside could not be read");
    EXPECT_EQ(partialRow.evidence[2].title.english, "1 hard-linked file counted once");
    EXPECT_EQ(partialRow.evidence[2].ruleID, std::nullopt);

    // A result with no allocated size shows a dash, not zero, and a path outside the home keeps
    // its full form.
    const Candidate unmeasured = LargeLocationProvider::makeRow(context, {"/elsewhere", MeasurementResult{}});
    EXPECT_EQ(unmeasured.name, LocalizedMessage::verbatim("/elsewhere"));
    EXPECT_EQ(unmeasured.evidence[0].title.english, "Measured allocated size: —");
}

TEST(LargeLocationProviderTest, TheLibraryWithCloudStorageIsMeasuredPartly) {
    LargeRun run;
    run.tree.file("home/Library/Preferences/a.plist", 10);
    run.tree.file("home/Library/CloudStorage/Drive/big", 10);
    run.scan();
    ASSERT_EQ(run.coverage.size(), 1u);
    // Nothing in this fixture is closed to reading, so the partial status comes from the
    // CloudStorage folder. The size has to carry "≥" to match it.
    EXPECT_TRUE(std::holds_alternative<LocationStatus::Partial>(run.coverage[0].status.value));
    EXPECT_TRUE(run.candidates.at(0).size.displayText().starts_with("≥ "));
}

// The preparation measures the folders the scan measures, and only those, in the scan's order:
// the scan takes what it made (files added after it do not show) and walks nothing of its own.
TEST(LargeLocationProviderTest, ThePreparationMakesTheMeasurementsTheScanTakes) {
    LargeRun run;
    run.tree.file("home/Music/a", 10);
    run.tree.file("home/Skipped/a", 10);
    run.tree.file("home/loose", 10);
    ScanContext context = testing::makeContext(run.home, homeScope({"~/Skipped"}));
    // Preparation and scan meet in this store, so it has to be set on the context before either of
    // them runs.
    context.sharedMeasurements = std::make_shared<SharedMeasurements>();
    LargeLocationProvider(30).preparation()(context);
    for (const auto& [folder, made] : {std::pair{"/Music", true}, {"/Skipped", false}, {"/loose", false}})
        EXPECT_EQ(context.sharedMeasurements->find(run.home + folder).has_value(), made) << folder;
    run.tree.file("home/Music/b", 10);
    run.scan(context);
    EXPECT_EQ(run.records(), (Strings{run.home + "/Music scanned"}));
    // Two files are on disk by now; a count of 2 would mean that the scan had walked the folder
    // again.
    EXPECT_EQ(run.at(run.home + "/Music").size.fileCount, 1);
    // The budget has to be whole again after both steps; a permit still held would leave less than
    // 2.
    EXPECT_EQ(context.ioBudget->available(), 2);
}

// A root not granted, or absent, is left to the scan, which reports it.
TEST(LargeLocationProviderTest, ThePreparationLeavesRootsNotGrantedAlone) {
    LargeRun run;
    run.tree.file("home/Music/a", 10);
    auto fields = testing::contextFields(run.home, homeScope());
    // The grant names a folder inside the home, which does not grant the home itself, and the home
    // is the root to be prepared.
    fields.grantedRoots = Strings{run.home + "/Documents"};
    ScanContext context(std::move(fields));
    context.sharedMeasurements = std::make_shared<SharedMeasurements>();
    LargeLocationProvider(30).preparation()(context);
    EXPECT_FALSE(context.sharedMeasurements->find(run.home + "/Music").has_value());
}

TEST(LargeLocationProviderTest, GrantedFolders) {
    const std::string outside = " Outside the folder you gave Tide Well access to.";
    for (const bool homeGranted : {true, false}) {
        LargeRun run;
        run.tree.file("home/Documents/a", 10);
        run.tree.file("home/Music/a", 10);
        auto fields = testing::contextFields(run.home, homeScope());
        fields.grantedRoots = Strings{homeGranted ? run.home : run.home + "/Documents"};
        run.scan(ScanContext(std::move(fields)));
        if (homeGranted) {
            EXPECT_EQ(run.records(), (Strings{run.home + "/Documents scanned", run.home + "/Music scanned"}));
            EXPECT_EQ(run.candidates.size(), 2u);
        } else {
            // The grant is checked against the root, not against the folders in it: Documents is
            // granted, yet it gets neither a record nor a row, and one record for the home stands
            // for all of it.
            EXPECT_EQ(run.records(), (Strings{run.home + outside}));
            EXPECT_TRUE(run.candidates.empty());
        }
    }
}

TEST(LargeLocationProviderTest, RootCoverageNamesTheSystemFoldersWithoutMeasuring) {
    LargeRun run;
    run.scan(ScanScope{});
    for (const auto& record : run.coverage) {
        // The last slash is also the first character, so the path is a direct child of "/".
        EXPECT_EQ(record.path.rfind('/'), 0u) << record.path;
        EXPECT_EQ(describe(record), record.path + " macOS system location; not measured.");
        EXPECT_EQ(record.duration, 0);
    }
    const Strings records = run.records();
    // Looks for single lines, because the full list depends on what the machine has below "/".
    const auto has = [&records](const std::string& path) {
        return std::find(records.begin(), records.end(), path + " macOS system location; not measured.") !=
               records.end();
    };
    EXPECT_TRUE(has("/usr"));
    EXPECT_TRUE(has("/etc"));
    EXPECT_FALSE(has("/proc"));
    EXPECT_TRUE(run.candidates.empty());
}

TEST(LargeLocationProviderTest, AHomeThatCannotBeListedNeedsFullDiskAccess) {
    // Mode 000 does not stop root, so the scan has to run as another user for the home to be
    // unreadable.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    LargeRun run;
    run.tree.file("home/Music/a", 10);
    run.tree.chmod("home", 0);
    // All that is checked later goes into one returned string: the first record and the number of
    // rows. The run itself is not looked at afterwards.
    const auto outcome = testing::UnprivilegedChild().run([&run] {
        run.scan();
        return run.records().at(0) + " " + std::to_string(run.candidates.size());
    });
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the home closed.
    run.tree.chmod("home", 0755);
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, run.home + " access fullDiskAccess 0");
}

TEST(LargeLocationProviderTest, CancellingDuringTheFoldersSendsNoRow) {
    LargeRun run;
    run.tree.file("home/A/a", 10);
    run.tree.file("home/B/a", 10);
    const ScanContext context = testing::makeContext(run.home, homeScope());
    testing::thrown<CancellationError>(
        [&] { LargeLocationProvider(30).scan(context, run.emitThenCancel(context.control)); });
    EXPECT_EQ(run.sequence, (Strings{"coverage " + run.home + "/A"}));
}

}  // namespace
}  // namespace qm
