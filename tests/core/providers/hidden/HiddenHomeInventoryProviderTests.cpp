/*
 * Exercises the hidden-folder inventory in two ways. Whole scans run over a fixture home on disk,
 * with the emitted coverage records and candidates collected by InventoryRun; there the order of
 * events, skipped entries, permissions and cancellation are checked. The texts, class, evidence
 * and restrictions of a single row are checked through InventoryRowTest, which hands makeCandidate
 * a hand-built measurement and folder identity instead of scanning. The row threshold is tested on
 * its own through becomesRow, because both a large size and an incomplete measurement can lead to
 * a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/model/InspectionGapMessages.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/providers/hidden/HiddenHomeInventoryProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/ReviewScope.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::reviewScope;

using Strings = std::vector<std::string>;
using Inventory = HiddenHomeInventoryProvider;
namespace hidden = L::core::hidden;

// A record in a line: the path below the home and its status case with reason or counts.
std::string describe(const LocationCoverage& record, const std::string& home) {
    // The path must be the home or lie below it. The extra 1 drops the separating slash, so
    // "/x/home/.npm" with the home "/x/home" becomes ".npm".
    std::string path = record.path == home ? "~" : record.path.substr(home.size() + 1);
    if (const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&record.status.value)) {
        return path + " " + notScanned->reason.english;
    }
    if (std::holds_alternative<LocationStatus::Scanned>(record.status.value)) return path + " scanned";
    if (std::holds_alternative<LocationStatus::Partial>(record.status.value)) return path + " partial";
    if (const auto* access = std::get_if<LocationStatus::AccessRequired>(&record.status.value)) {
        return path + " access " + std::string(json::rawValue(access->permission));
    }
    return path + " other";
}

// Collects the events of a scan over its own fixture home. The tree must stay declared before
// home: members are initialised in declaration order, and home is made by calling tree.folder.
struct InventoryRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();

    void scan(const ScanContext& context) { Inventory().scan(context, emit()); }
    // With no argument the review is switched on. Tests that need other roots or another clock
    // build their own context and use the overload above.
    void scan(ScanScope scope = reviewScope()) { scan(testing::makeContext(home, std::move(scope))); }
    // Covers coverage records and leaves candidates out. A test that cares how the two interleave
    // compares sequence instead.
    Strings records() const {
        Strings result;
        for (const auto& record : coverage) result.push_back(describe(record, home));
        return result;
    }
};

TEST(HiddenHomeInventoryProviderTest, DescriptorTableAndNothingWhileTheReviewIsOff) {
    EXPECT_EQ(Inventory().descriptor(), ProviderRegistry::descriptor("hiddenHomeInventory"));
    EXPECT_EQ(Inventory::knownFolders().size(), 18u);
    // Equal addresses show that the table is one shared object returned by reference, not a copy
    // built for each call.
    EXPECT_EQ(&Inventory::knownFolders(), &Inventory::knownFolders());
    InventoryRun run;
    run.tree.file("home/.npm/a", 10);
    auto fields = testing::contextFields(run.home, ScanScope{});
    // This grant leaves the home out, which gives a record when the review is on, as the next test
    // shows. An empty sequence therefore means that the switched-off review also suppresses the
    // record about the grant.
    fields.grantedRoots = Strings{"/nowhere"};
    run.scan(ScanContext(std::move(fields)));
    EXPECT_TRUE(run.sequence.empty());
}

TEST(HiddenHomeInventoryProviderTest, AHomeOutsideTheGrantGetsOneRecordAndNothingElse) {
    InventoryRun run;
    run.tree.file("home/.npm/a", 10);
    auto fields = testing::contextFields(run.home, reviewScope());
    // The granted folder lies inside the home, and that is not enough: the home itself has to be
    // covered. The .npm folder made above must leave no trace in the output.
    fields.grantedRoots = Strings{run.home + "/Documents"};
    run.scan(ScanContext(std::move(fields)));
    EXPECT_EQ(run.records(), (Strings{"~ Outside the folder you gave Tide Well access to."}));
    EXPECT_EQ(run.coverage.front().path, run.home);
    EXPECT_EQ(run.coverage.front().duration, 0);
    EXPECT_TRUE(run.candidates.empty());
}

TEST(HiddenHomeInventoryProviderTest, EachHiddenEntryReportedByItsTypeAndName) {
    InventoryRun run;
    run.tree.folder("home/.Trash");
    run.tree.file("home/.claude/projects/a", 10);
    // Neither this link nor the .claude folder has a line in the expected records, whereas the
    // .config link below does. These two names are passed over without a record, whether folder or
    // link.
    run.tree.symlink("home/.codex", "/");
    run.tree.symlink("home/.config", "Documents");
    // A hidden plain file gives no record, and neither does the visible Documents folder further
    // down.
    run.tree.file("home/.zshrc", 10);
    run.tree.folder("home/.Spotlight-V100");
    run.tree.file("home/.npm/_cacache/a", 10);
    run.tree.file("home/.small/a", 10);
    run.tree.file("home/Documents/a", 10);
    // An excluded folder is still recorded with its reason, so the exclusion shows up in the
    // coverage instead of the folder silently disappearing.
    run.scan(reviewScope({"~/.npm"}));
    // Records come in byte order of the names, where capitals sort before small letters:
    // .Spotlight-V100 and .Trash precede .config.
    EXPECT_EQ(run.records(),
              (Strings{".Spotlight-V100 macOS system data; not measured.",
                       ".Trash Your Trash is not looked at by the hidden-folder review.",
                       ".config A symbolic link; not followed.", ".npm Excluded from scanning.", ".small scanned"}));
    EXPECT_TRUE(run.candidates.empty());
}

TEST(HiddenHomeInventoryProviderTest, TheTrashIsReportedWhateverItsType) {
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas would have different types and could not share one braced list.
    for (const auto make : {+[](testing::FixtureTree& tree) { tree.file("home/.Trash", 3); },
                            +[](testing::FixtureTree& tree) { tree.symlink("home/.Trash", "/"); }}) {
        InventoryRun run;
        make(run.tree);
        run.scan();
        EXPECT_EQ(run.records(), (Strings{".Trash Your Trash is not looked at by the hidden-folder review."}));
    }
}

TEST(HiddenHomeInventoryProviderTest, ALargeFolderBecomesARowWithItsMeasuredRecord) {
    InventoryRun run;
    // 10,500,000 bytes lies above the row limit of 10,000,000, and the 1000 bytes in .m2 lie far
    // below it. One folder should thus give a row and the other just a record.
    run.tree.file("home/.gradle/caches/big", 10'500'000);
    run.tree.file("home/.m2/small", 1000);
    auto fields = testing::contextFields(run.home, reviewScope());
    auto ticks = std::make_shared<int>(0);
    // Each reading of this clock moves it on by one second. The counter sits behind a shared
    // pointer, so copies of the function go on counting together. A duration of 1 below means that
    // the start and end of the folder were two successive readings.
    fields.now = [ticks] { return testing::fixedNow + std::chrono::seconds((*ticks)++); };
    run.scan(ScanContext(std::move(fields)));
    // A folder's record comes before its row, and both come before the next folder's record. The
    // .m2 folder ends with its record because it is too small for a row.
    EXPECT_EQ(run.sequence, (Strings{"coverage " + run.home + "/.gradle", "candidate " + run.home + "/.gradle",
                                     "coverage " + run.home + "/.m2"}));
    EXPECT_EQ(run.coverage[0].duration, 1);
    const auto* scanned = std::get_if<LocationStatus::Scanned>(&run.coverage[0].status.value);
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(scanned->items, 1);
    const Candidate& gradle = run.candidates.front();
    // The record must report the same allocated size as the row. It is compared with the row and
    // not with 10,500,000, since a file system may allocate a different amount than the file's
    // length.
    EXPECT_EQ(scanned->bytes, gradle.size.allocated.value());
    EXPECT_EQ(gradle.id.rawValue, "info:hidden:" + run.home + "/.gradle");
    EXPECT_EQ(gradle.itemClass, ItemClass::reviewFirst);
}

TEST(HiddenHomeInventoryProviderTest, RowsForLargeOrIncompletelyMeasuredFolders) {
    // Leaving allocated empty keeps the size unset, which is a different case from a size of zero.
    const auto result = [](SizeBasis basis, std::optional<std::uint64_t> allocated,
                           std::vector<InspectionGap> gaps = {}) {
        MeasurementResult measured;
        measured.size.basis = basis;
        if (allocated) measured.size.allocated = ByteCount{*allocated};
        measured.inspection.gaps = std::move(gaps);
        return measured;
    };
    struct Case {
        const char* name;
        MeasurementResult measured;
        bool row;
    };
    // The limit is exclusive: 10,000,000 bytes gives no row and 10,000,001 does. A partial basis,
    // a gap or an unavailable measurement gives a row however small the known size, so that an
    // unfinished inspection is not hidden. A full measurement without an allocated size gives
    // none.
    const std::vector<Case> cases{
        {"exactly the threshold", result(SizeBasis::measured, 10'000'000), false},
        {"one byte more", result(SizeBasis::measured, 10'000'001), true},
        {"no allocated size", result(SizeBasis::measured, std::nullopt), false},
        {"small and partial", result(SizeBasis::partial, 1000), true},
        {"small with a gap", result(SizeBasis::measured, 1000, {{InspectionGap::Stalled{20}}}), true},
        {"unavailable", result(SizeBasis::unavailable, std::nullopt), true},
    };
    for (const Case& test : cases) EXPECT_EQ(Inventory::becomesRow(test.measured), test.row) << test.name;
}

class InventoryRowTest : public ::testing::Test {
protected:
    // Builds the row for one folder directly below home. Completeness is passed separately from
    // the measurement, so a test for an incomplete folder has to set both. The uid defaults to the
    // current user, which keeps the evidence about another account out of the other tests.
    Candidate row(const std::string& name, MeasurementResult measured, bool complete = true,
                  std::uint32_t uid = ::getuid(), std::vector<Exclusion> alwaysKeep = {}) const {
        auto fields = testing::contextFields(home, reviewScope());
        // The engine is built for the same home as the row, because the protection of folders such
        // as .aws is decided from their paths. The alwaysKeep entries join the profile here.
        fields.protection = ProtectionEngine(MusicProductionProfile::profile(home), std::move(alwaysKeep), home);
        FileIdentity identity;
        identity.fileType = FileType::directory;
        identity.uid = uid;
        return Inventory::makeCandidate(ScanContext(std::move(fields)), name, {home + "/" + name, identity}, measured,
                                        complete);
    }
    // The counts of 3 files and 1 folder are what the Gradle test later reads back as "3 files, 1
    // folder".
    static MeasurementResult measured(std::uint64_t allocated, SizeBasis basis = SizeBasis::measured) {
        MeasurementResult result;
        result.size.basis = basis;
        result.size.allocated = ByteCount{allocated};
        result.size.fileCount = 3;
        result.size.directoryCount = 1;
        return result;
    }
    static std::vector<Restriction> notDeletable(LocalizedMessage message) {
        return {{Restriction::NotDeletableHere{std::move(message)}}};
    }

    // A fixed path lets the expected ids and locations be written out in full.
    std::string home = "/Users/a";
};

TEST_F(InventoryRowTest, AKnownFolderTakesItsTextsAndNotes) {
    const Candidate gradle = row(".gradle", measured(2'000'000'000));
    EXPECT_EQ(gradle.id.rawValue, "info:hidden:/Users/a/.gradle");
    EXPECT_EQ(gradle.kind, (CandidateKind{CandidateKind::Information{"hidden:/Users/a/.gradle"}}));
    EXPECT_EQ(gradle.providerID, Inventory::providerID);
    EXPECT_EQ(gradle.group, "Hidden home folders");
    EXPECT_EQ(gradle.name, LocalizedMessage::verbatim(".gradle"));
    EXPECT_EQ(gradle.location, "/Users/a/.gradle");
    EXPECT_EQ(gradle.owner(), LocalizedMessage::verbatim("Gradle"));
    EXPECT_EQ(gradle.summary, hidden::knownGradlePurpose());
    EXPECT_EQ(gradle.consequence, hidden::knownGradleImpact());
    EXPECT_EQ(gradle.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(gradle.priority, Priority::keepByDefault);
    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};
    // The size evidence comes first and the folder's own notes follow. Sizes use decimal units, so
    // 2,000,000,000 bytes reads "2.00 GB".
    EXPECT_EQ(gradle.evidence,
              (std::vector<Evidence>{{hidden::evidenceAllocatedSize("2.00 GB"), hidden::evidenceFileFolderCounts(3, 1),
                                      filesystem, Confidence::high, RuleID("HI")},
                                     {hidden::knownGradleListedElsewhereDevCaches(),
                                      std::nullopt,
                                      {EvidenceSource::Rule{}},
                                      Confidence::high,
                                      RuleID("HI")}}));
    EXPECT_EQ(gradle.evidence[0].detail->english, "3 files, 1 folder");
    EXPECT_EQ(gradle.restrictions(), notDeletable(hidden::restrictionInformationOnly()));
    EXPECT_EQ(gradle.uncertainty(), (std::vector<LocalizedMessage>{hidden::uncertaintyTotalIncludesOthers(),
                                                                   hidden::uncertaintyFileInformationOnly()}));
    EXPECT_EQ(gradle.protection(), ProtectionDecision::unprotected);
    EXPECT_TRUE(gradle.availableMethods.empty());
    EXPECT_FALSE(gradle.isRecommended);
    EXPECT_FALSE(gradle.isSelectable());
    EXPECT_EQ(gradle.discoveredAt, testing::fixedNow);
    // The id is made from the path alone: a measurement of 5 bytes gives the same id as one of 2
    // GB, so a row keeps its identity when its folder grows or shrinks.
    EXPECT_EQ(row(".gradle", measured(5)).id, gradle.id);

    const Candidate docker = row(".docker", measured(20'000'000));
    EXPECT_EQ(docker.itemClass, ItemClass::personalData);
    EXPECT_EQ(docker.priority, Priority::keepByDefault);
    // One of the four is the size; the other three come on top of it for this folder.
    EXPECT_EQ(row(".cache", measured(20'000'000)).evidence.size(), 4u);
}

TEST_F(InventoryRowTest, AnUnknownFolderAndOtherAccounts) {
    // A name that is not in the table gets the unidentified texts and no owner, and its evidence
    // is the size alone.
    const Candidate mine = row(".unknown", measured(20'000'000));
    EXPECT_EQ(mine.owner(), std::nullopt);
    EXPECT_EQ(mine.summary, hidden::summaryUnidentified());
    EXPECT_EQ(mine.consequence, hidden::consequenceUnknown());
    EXPECT_EQ(mine.evidence.size(), 1u);
    EXPECT_EQ(mine.itemClass, ItemClass::reviewFirst);

    // Adding 1 to the current uid gives an identity that is certain to differ from it, without
    // needing a second account.
    const Candidate foreign = row(".unknown", measured(20'000'000), true, ::getuid() + 1);
    EXPECT_EQ(foreign.owner(), hidden::ownerOtherAccount());
    ASSERT_EQ(foreign.evidence.size(), 2u);
    EXPECT_EQ(foreign.evidence[1].title, hidden::evidenceOtherAccount());
    EXPECT_EQ(foreign.evidence[1].ruleID, std::nullopt);

    // For a known folder the product name stays the owner, even when another account holds the
    // folder. The other account is then told through the evidence.
    const Candidate knownForeign = row(".npm", measured(20'000'000), true, ::getuid() + 1);
    EXPECT_EQ(knownForeign.owner(), LocalizedMessage::verbatim("npm"));
    EXPECT_EQ(knownForeign.evidence[1].title, hidden::evidenceOtherAccount());
}

TEST_F(InventoryRowTest, IncompleteMeasurementsHoldTheRowBack) {
    MeasurementResult gaps = measured(1000, SizeBasis::partial);
    gaps.inspection.gaps = {{InspectionGap::AccessDenied{1}}, {InspectionGap::Stalled{20}}};
    const Candidate partial = row(".npm", gaps, false);
    EXPECT_EQ(partial.itemClass, ItemClass::notInspected);
    EXPECT_EQ(partial.priority, std::nullopt);
    // Both gaps are gathered into one restriction, and the restriction on deleting follows it. The
    // order matters, as the lists are compared element by element.
    EXPECT_EQ(
        partial.restrictions(),
        (std::vector<Restriction>{{Restriction::InspectionIncomplete{inspectionGapMessages(gaps.inspection.gaps)}},
                                  {Restriction::NotDeletableHere{hidden::restrictionNotFullyInspected()}}}));
    // A partial measurement is a lower bound, hence the sign before the 1000 bytes.
    EXPECT_EQ(partial.evidence.front().title.english, "Measured allocated size: ≥ 1.00 kB");

    // Nothing is set but the gap, so there is no size to show and the title ends in a dash. Here
    // denied access asks for a permission, while the partly measured folder above, which has an
    // AccessDenied gap too, reports an incomplete inspection.
    MeasurementResult unavailable;
    unavailable.inspection.gaps = {{InspectionGap::AccessDenied{1}}};
    const Candidate denied = row(".npm", unavailable, false);
    EXPECT_EQ(denied.restrictions(),
              (std::vector<Restriction>{{Restriction::AccessRequired{Permission::fullDiskAccess}},
                                        {Restriction::NotDeletableHere{hidden::restrictionNotFullyInspected()}}}));
    EXPECT_EQ(denied.evidence.front().title.english, "Measured allocated size: —");
}

TEST_F(InventoryRowTest, ProtectedFoldersNameTheirFirstReason) {
    const Candidate aws = row(".aws", measured(20'000'000));
    ASSERT_TRUE(aws.protection()->isProtected);
    EXPECT_EQ(aws.itemClass, ItemClass::protected_);
    EXPECT_EQ(aws.priority, std::nullopt);
    const LocalizedMessage reason = aws.protection()->reasons.front();
    EXPECT_EQ(aws.restrictions(), notDeletable(Inventory::protectedRestriction(reason)));
    EXPECT_EQ(Inventory::protectedRestriction(reason).english, "Protected — " + reason.english);
    // Each protection reason becomes one piece of evidence, in the engine's order and without a
    // rule id. The comparison starts at the second element because the first is the size.
    std::vector<Evidence> reasons;
    for (const auto& each : aws.protection()->reasons) {
        reasons.push_back({each, std::nullopt, {EvidenceSource::ProtectionProfile{}}, Confidence::high, std::nullopt});
    }
    EXPECT_EQ(std::vector<Evidence>(aws.evidence.begin() + 1, aws.evidence.end()), reasons);

    // An Always keep entry comes first among the reasons, so the row names it.
    Exclusion keep{.id = *Uuid::parse("0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F"), .path = home + "/.aws"};
    const Candidate kept = row(".aws", measured(20'000'000), true, ::getuid(), {keep});
    ASSERT_EQ(kept.protection()->reasons.size(), aws.protection()->reasons.size() + 1);
    EXPECT_EQ(kept.evidence.size(), aws.evidence.size() + 1);
    EXPECT_EQ(kept.restrictions(), notDeletable(Inventory::protectedRestriction(kept.protection()->reasons.front())));
    // The check above would also pass if the new reason were appended last, since it reads the
    // front of the same list. This one fails in that case, because the restriction would then
    // still name the profile's reason.
    EXPECT_NE(kept.restrictions(), aws.restrictions());
}

TEST_F(InventoryRowTest, HardLinkedFilesCountedOnceAreEvidence) {
    // Covers plural, singular and none. The empty text marks the zero case, where no evidence may
    // be added beyond the size.
    for (const auto& [count, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {3, "3 hard-linked files counted once"}, {1, "1 hard-linked file counted once"}, {0, ""}}) {
        MeasurementResult linked = measured(20'000'000);
        linked.size.editRareCounts().hardLinkDuplicatesSkipped = count;
        const Candidate candidate = row(".unknown", linked);
        if (text.empty()) {
            EXPECT_EQ(candidate.evidence.size(), 1u);
        } else {
            ASSERT_EQ(candidate.evidence.size(), 2u);
            EXPECT_EQ(candidate.evidence[1].title.english, text);
            EXPECT_EQ(candidate.evidence[1].ruleID, std::nullopt);
        }
    }
}

TEST(HiddenHomeInventoryProviderTest, UnreadablePlacesAreReportedNotThrown) {
    // Root can read a folder whatever its mode bits say, so the denied folders would be readable.
    // The scan therefore runs in a child without those rights, and the test is skipped where that
    // cannot be arranged.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    InventoryRun run;
    run.tree.file("home/.npm/_cacache/a", 10);
    run.tree.folder("home/.npm/_logs");
    run.tree.chmod("home/.npm/_logs", 0);
    // The events are turned into text inside the child and come back as its result. Nothing stays
    // behind in the parent's run, which is why the second call below yields the home's record
    // without the lines of the first.
    const auto scanned = [&run] {
        return testing::UnprivilegedChild().run([&run] {
            run.scan();
            Strings lines = run.records();
            for (const auto& candidate : run.candidates) lines.emplace_back(json::rawValue(candidate.itemClass));
            std::string result;
            for (const auto& line : lines) result += line + "\n";
            return result;
        });
    };
    const auto partial = scanned();
    ASSERT_TRUE(partial.succeeded) << partial.failure;
    EXPECT_EQ(partial.value, ".npm partial\nnotInspected\n");
    // With the home itself closed its entries cannot be listed, so a single record for the home
    // replaces those for the folders.
    run.tree.chmod("home", 0);
    const auto denied = scanned();
    // The mode is restored before the assertions, because a failing ASSERT leaves the test at once
    // and would leave the home locked.
    run.tree.chmod("home", 0755);
    ASSERT_TRUE(denied.succeeded) << denied.failure;
    EXPECT_EQ(denied.value, "~ access fullDiskAccess\n");
}

TEST(HiddenHomeInventoryProviderTest, CancellingBeforeAFolderEndsTheScan) {
    InventoryRun run;
    run.tree.file("home/.a/file", 10);
    run.tree.file("home/.b/file", 10);
    const ScanContext context = testing::makeContext(run.home, reviewScope());
    // The control that is cancelled must belong to the context being scanned. The cancel takes
    // effect after the record for .a, so .b is not reached and the scan ends by throwing.
    testing::thrown<CancellationError>([&] { Inventory().scan(context, run.emitThenCancel(context.control)); });
    EXPECT_EQ(run.sequence, (Strings{"coverage " + run.home + "/.a"}));
}

}  // namespace
}  // namespace qm
