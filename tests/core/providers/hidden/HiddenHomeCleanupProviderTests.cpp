/*
 * Checks the provider that looks for tool downloads and build caches in four hidden places of the
 * home: nvm, Maestro, Firebase and Selenium. For a place that exists, it emits a candidate per
 * recognized unit and then one coverage record, or just a record with the reason if the place is
 * not scanned. Nothing happens unless the scope switches the review on, so the helpers here use a
 * review scope by default. Most tests build a tree, run the scan and compare the recorded
 * sequence, since the order of candidates and records is part of the contract; the texts are
 * checked apart, without files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/hidden/HiddenHomeCleanupProvider.h"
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
namespace hidden = L::core::hidden;

// A record's status in a line: its case with the items and denied counts or the reason.
std::string describe(const LocationStatus& status) {
    if (const auto* scanned = std::get_if<LocationStatus::Scanned>(&status.value)) {
        return "scanned " + std::to_string(scanned->items);
    }
    if (const auto* partial = std::get_if<LocationStatus::Partial>(&status.value)) {
        return "partial " + std::to_string(partial->items) + " denied " + std::to_string(partial->denied);
    }
    if (const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&status.value)) {
        return "notScanned " + notScanned->reason.english;
    }
    // Stands for the statuses these tests do not expect, so that one of them shows up as a
    // mismatch in the compared text.
    return "other";
}

// One run of the provider on a fixture home, with the candidates and records kept in the inherited
// recorder.
struct CleanupRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    // Needs tree, so it must stay declared after it. Creating the folder here means that a test
    // which adds nothing still scans a home that exists.
    std::string home = tree.folder("home").string();

    ScanContext context(ScanScope scope = reviewScope()) const { return testing::makeContext(home, std::move(scope)); }
    // Takes the context from outside, so a test can change its fields first. The overload without
    // arguments uses the default review scope.
    void scan(const ScanContext& context) { HiddenHomeCleanupProvider().scan(context, emit()); }
    void scan() { scan(context()); }
    std::string inHome(const std::string& rest) const { return home + "/" + rest; }
};

TEST(HiddenHomeCleanupProviderTest, DescriptorAndNothingAtAllWhileTheReviewIsOff) {
    // The provider and the registry must give the same descriptor, so a change to one has to be
    // made in the other.
    EXPECT_EQ(HiddenHomeCleanupProvider().descriptor(), ProviderRegistry::descriptor("hiddenHomeCleanup"));
    CleanupRun run;
    run.tree.file("home/.nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin/node", 10);
    run.tree.symlink("home/.maestro", "elsewhere");
    // A default scope leaves the review off. The home holds a download and a linked folder that
    // would otherwise lead to a candidate and a record, so the empty sequence shows that not even
    // coverage is reported.
    run.scan(run.context(ScanScope{}));
    EXPECT_TRUE(run.sequence.empty());
}

TEST(HiddenHomeCleanupProviderTest, UnitsOfEachRuleFolderInRuleOrderThenItsRecord) {
    CleanupRun run;
    // The folders are filled in the reverse of the expected order, so the sequence below can come
    // from the order of the rules and not from the order of creation.
    run.tree.file("home/.cache/selenium/chromedriver/mac-arm64/120.0.6099.109/chromedriver", 100);
    run.tree.file("home/.cache/firebase/emulators/ui-v1.11.7.zip", 300);
    run.tree.file("home/.maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex/a.pcm", 100);
    run.tree.file("home/.nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin/node", 100);
    run.tree.folder("home/.nvm/.cache/src/node-v20.11.1");  // empty: the factory gives no candidate
    run.scan();
    const std::string maestroUnit =
        run.inHome(".maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex");
    const std::string nodeUnit = run.inHome(".nvm/.cache/bin/node-v20.11.1-darwin-arm64");
    const std::string firebaseUnit = run.inHome(".cache/firebase/emulators/ui-v1.11.7.zip");
    const std::string seleniumUnit = run.inHome(".cache/selenium/chromedriver/mac-arm64/120.0.6099.109");
    // A record follows the candidates of its own folder, so a reader of the events knows that the
    // folder is finished when the record arrives. The units lie at different depths: Firebase has
    // a single file, Selenium a version folder three levels down.
    EXPECT_EQ(run.sequence, (Strings{"candidate " + nodeUnit, "coverage " + run.inHome(".nvm/.cache"),
                                     "candidate " + maestroUnit, "coverage " + run.inHome(".maestro"),
                                     "candidate " + firebaseUnit, "coverage " + run.inHome(".cache/firebase/emulators"),
                                     "candidate " + seleniumUnit, "coverage " + run.inHome(".cache/selenium")}));

    const Candidate& node = run.at(nodeUnit);
    EXPECT_EQ(node.providerID, HiddenHomeCleanupProvider::providerID);
    // The group name is also used in the evidence title below, where its first letter is lower
    // case because it follows the rule number and a colon.
    EXPECT_EQ(node.group, "Node.js downloads kept by nvm");
    EXPECT_EQ(node.name.english, "Node.js 20.11.1 download");
    EXPECT_EQ(node.owner(), LocalizedMessage::verbatim("nvm"));
    EXPECT_EQ(node.priority, Priority::reviewFirst);
    EXPECT_EQ(node.inspection()->role, ContentRole::dependencyTree);
    // The warning that a match is no clearance to delete has to come first among the
    // uncertainties, and the item must not be recommended.
    EXPECT_EQ(node.uncertainty().front(), hidden::cleanupUncertaintyNotClearance());
    EXPECT_FALSE(node.isRecommended);
    const Evidence& recognised = node.evidence.front();
    EXPECT_EQ(recognised.title.english, "Recognised by rule HS1: node.js downloads kept by nvm");
    // The detail shows the path with a tilde for the home, while the candidate's location is the
    // full path.
    EXPECT_EQ(recognised.detail, LocalizedMessage::verbatim("~/.nvm/.cache/bin/node-v20.11.1-darwin-arm64"));
    EXPECT_EQ(recognised.source, EvidenceSource{EvidenceSource::Rule{}});
    EXPECT_EQ(recognised.ruleID, RuleID("HS1"));
    const Candidate& maestro = run.at(maestroUnit);
    EXPECT_EQ(maestro.group, "Maestro iOS driver build caches");
    EXPECT_EQ(maestro.priority, Priority::reviewFirst);
    EXPECT_EQ(maestro.inspection()->role, ContentRole::buildOutput);
    EXPECT_EQ(maestro.evidence.front().title.english, "Recognised by rule HS2: maestro ios driver build caches");
    EXPECT_EQ(run.at(firebaseUnit).group, "Firebase emulator downloads");
    // Firebase downloads get a different priority from the nvm and Maestro units, so the priority
    // belongs to the rule and is not one value for the whole provider.
    EXPECT_EQ(run.at(firebaseUnit).priority, Priority::checkDependencies);
    EXPECT_EQ(run.at(seleniumUnit).group, "Selenium driver downloads");
    // Whatever methods a candidate offers must move it to the Trash, so that a wrong guess can be
    // undone.
    for (const Candidate& candidate : run.candidates) {
        for (const auto& method : candidate.availableMethods) {
            EXPECT_TRUE(std::holds_alternative<DeletionMethod::MoveToTrash>(method.value)) << candidate.location;
        }
    }

    // Only the unit with a candidate is counted; its allocated size is the record's bytes.
    ASSERT_EQ(run.coverage.size(), 4u);
    // The nvm folder holds two units, but the empty source folder gave no candidate. The record
    // must agree with what was emitted: 1 item, with exactly the bytes of that candidate.
    const auto* nodeRecord = std::get_if<LocationStatus::Scanned>(&run.coverage[0].status.value);
    ASSERT_NE(nodeRecord, nullptr);
    EXPECT_EQ(nodeRecord->items, 1);
    EXPECT_EQ(nodeRecord->bytes, node.size.allocated.value());
    EXPECT_EQ(run.coverage[0].providerID, HiddenHomeCleanupProvider::providerID);
}

TEST(HiddenHomeCleanupProviderTest, TextsFollowTheUnitsShape) {
    // A unit's shape with the name, owner and summary it should lead to.
    struct Case {
        CleanupUnit::Shape shape;
        std::string name, owner, summary;
    };
    // The Maestro cases show the fallback: the index folder has a text of its own, and a name
    // without one, such as "Other", gets the compilation cache text. The Firebase cases turn the
    // tool's identifiers into readable names, for example "ui" into "Emulator Suite UI", and tell
    // a download from its unpacked copy.
    const std::vector<Case> cases{
        {{CleanupUnit::NodeSource{"node-v18.0.0", "18.0.0"}},
         "Node.js 18.0.0 source download",
         "nvm",
         "The Node.js 18.0.0 source download nvm keeps after an install, to install that version again without "
         "downloading it."},
        {{CleanupUnit::MaestroCache{"maestro-x-driver-build", "Build", "Index.noindex"}},
         "Index.noindex (Maestro iOS driver)",
         "Maestro",
         "The code index Xcode keeps in the folder Maestro builds its iOS driver in (maestro-x-driver-build/Build)."},
        {{CleanupUnit::MaestroCache{"b", "d", "CompilationCache.noindex"}},
         "CompilationCache.noindex (Maestro iOS driver)",
         "Maestro",
         "The compilation cache Xcode keeps in the folder Maestro builds its iOS driver in (b/d)."},
        {{CleanupUnit::MaestroCache{"b", "d", "Other"}},
         "Other (Maestro iOS driver)",
         "Maestro",
         "The compilation cache Xcode keeps in the folder Maestro builds its iOS driver in (b/d)."},
        {{CleanupUnit::FirebaseJar{"cloud-firestore-emulator", "1.19.7"}},
         "Firestore emulator 1.19.7 (download)",
         "Firebase CLI",
         "The Firestore emulator the Firebase CLI downloaded to run it on this Mac."},
        {{CleanupUnit::FirebaseUnpacked{"ui", "1.11.7"}},
         "Emulator Suite UI 1.11.7 (unpacked)",
         "Firebase CLI",
         "The Emulator Suite UI the Firebase CLI unpacked from its download, beside it, to run it on this Mac."},
        {{CleanupUnit::FirebaseProgram{"dataconnect", "1.3.4"}},
         "Data Connect emulator 1.3.4 (download)",
         "Firebase CLI",
         "The Data Connect emulator the Firebase CLI downloaded to run it on this Mac."},
        {{CleanupUnit::SeleniumDriver{"geckodriver", "mac-x64", "0.34.0"}},
         "geckodriver 0.34.0 (mac-x64)",
         "Selenium Manager",
         "A browser driver Selenium Manager downloaded for automated browser tests."},
        {{CleanupUnit::SeleniumManager{"0.4.15"}},
         "Selenium Manager 0.4.15",
         "Selenium",
         "Selenium Manager, unpacked here by a Selenium binding the first time that binding ran it."},
    };
    for (const Case& test : cases) {
        // The rule kind and path are the same for all cases, even for Maestro and Selenium shapes,
        // so the texts can depend on the shape alone.
        const auto text = HiddenHomeCleanupProvider::text(CleanupUnit{CleanupRuleKind::nodeDownload, "/x", test.shape});
        EXPECT_EQ(text.name.english, test.name);
        EXPECT_EQ(text.owner, LocalizedMessage::verbatim(test.owner));
        EXPECT_EQ(text.summary.english, test.summary);
    }
    // The three units below differ in how they come back: a driver and a Node.js binary have to be
    // downloaded again, while Selenium Manager is unpacked again automatically.
    const auto driver = HiddenHomeCleanupProvider::text(CleanupUnit{
        CleanupRuleKind::seleniumDownload, "/x", {CleanupUnit::SeleniumDriver{"chromedriver", "mac-arm64", "1"}}});
    EXPECT_EQ(driver.name.key, "");
    EXPECT_EQ(driver.recreatability,
              (Recreatability{Recreatability::Redownload{hidden::cleanupSeleniumDriverRecreatability()}}));
    const auto manager = HiddenHomeCleanupProvider::text(
        CleanupUnit{CleanupRuleKind::seleniumDownload, "/x", {CleanupUnit::SeleniumManager{"1"}}});
    EXPECT_EQ(manager.recreatability,
              (Recreatability{Recreatability::Automatic{hidden::cleanupSeleniumManagerRecreatability()}}));
    // The folder name also contains the platform, but the text about getting it back is made with
    // the bare version, 1.2.3.
    const auto node = HiddenHomeCleanupProvider::text(
        CleanupUnit{CleanupRuleKind::nodeDownload, "/x", {CleanupUnit::NodeBinary{"node-v1.2.3-darwin-x64", "1.2.3"}}});
    EXPECT_EQ(node.recreatability,
              (Recreatability{Recreatability::Redownload{hidden::cleanupNodeRecreatability("1.2.3")}}));
}

TEST(HiddenHomeCleanupProviderTest, RootsPassedOverOrReportedWithTheirReason) {
    const std::string outside = "Outside the folder you gave Tide Well access to.";
    const std::string excluded = "Excluded from scanning.";
    // build fills the tree and adjust changes the context fields. adjust also receives the home,
    // because its path is not known until the run has made its temporary folder.
    struct Case {
        std::string name;
        std::function<void(testing::FixtureTree&)> build;
        std::function<void(ScanContextFields&, const std::string& home)> adjust;
        Strings records;  // "<folder below the home> <reason>"
    };
    const auto noChange = [](ScanContextFields&, const std::string&) {};
    const auto excluding = [](std::vector<std::string> paths) {
        // The paths are captured by value because the returned function outlives this call; a
        // reference to the parameter would dangle by the time the case runs.
        return [paths](ScanContextFields& fields, const std::string&) { fields.scope.excludedPaths = paths; };
    };
    // Makes the four rule folders, so that a case can show that a grant or an exclusion is
    // reported for each of them.
    const auto allFour = [](testing::FixtureTree& tree) {
        for (const char* folder :
             {"home/.nvm/.cache", "home/.maestro", "home/.cache/firebase/emulators", "home/.cache/selenium"}) {
            tree.folder(folder);
        }
    };
    // Three outcomes are told apart. A place that is missing, or where a file stands instead of a
    // folder, is passed over without a record. A link is reported as a link even if the grant does
    // not cover it, so that reason goes before the grant. Folders that exist but are outside the
    // grant or excluded get a record with that reason.
    const std::vector<Case> cases{
        {"an empty home", [](testing::FixtureTree&) {}, noChange, {}},
        {"a file named .cache", [](testing::FixtureTree& tree) { tree.file("home/.cache", 1); }, noChange, {}},
        {"a file named .maestro", [](testing::FixtureTree& tree) { tree.file("home/.maestro", 1); }, noChange, {}},
        {"a linked .maestro outside the grant",
         [](testing::FixtureTree& tree) { tree.symlink("home/.maestro", "/"); },
         [](ScanContextFields& fields, const std::string&) { fields.grantedRoots = Strings{"/nowhere"}; },
         {".maestro A symbolic link; not followed."}},
        {"a grant that holds not the home",
         allFour,
         [](ScanContextFields& fields, const std::string& home) { fields.grantedRoots = Strings{home + "/Documents"}; },
         {".nvm/.cache " + outside, ".maestro " + outside, ".cache/firebase/emulators " + outside,
          ".cache/selenium " + outside}},
        {"the home excluded",
         allFour,
         [](ScanContextFields& fields, const std::string& home) { fields.scope.excludedPaths = {home}; },
         {".nvm/.cache " + excluded, ".maestro " + excluded, ".cache/firebase/emulators " + excluded,
          ".cache/selenium " + excluded}},
        {"everything excluded",
         allFour,
         excluding({"/"}),
         {".nvm/.cache " + excluded, ".maestro " + excluded, ".cache/firebase/emulators " + excluded,
          ".cache/selenium " + excluded}},
        {"one root excluded with a tilde",
         [](testing::FixtureTree& tree) { tree.folder("home/.maestro"); },
         excluding({"~/.maestro"}),
         {".maestro " + excluded}},
    };
    for (const Case& test : cases) {
        // A fresh run per case, so neither files nor records carry over.
        CleanupRun run;
        test.build(run.tree);
        // The fields are adjusted before the context is made from them, as the context takes them
        // over.
        auto fields = testing::contextFields(run.home, reviewScope());
        test.adjust(fields, run.home);
        run.scan(ScanContext(std::move(fields)));
        Strings records;
        for (const auto& record : run.coverage) {
            const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&record.status.value);
            // A record of another kind ends the whole test here, since the reason is read through
            // this pointer further down.
            ASSERT_NE(notScanned, nullptr) << test.name;
            // No time may be charged to a folder that was not scanned.
            EXPECT_EQ(record.duration, 0) << test.name;
            // Cuts off the home and the slash after it, so that a full path ending in
            // "home/.maestro" becomes ".maestro" and the expected text does not depend on the
            // temporary folder.
            records.push_back(record.path.substr(run.home.size() + 1) + " " + notScanned->reason.english);
        }
        // Compares the order as well, which has to be the order of the rules here too.
        EXPECT_EQ(records, test.records) << test.name;
        // A place that is passed over or refused must not let a candidate through.
        EXPECT_TRUE(run.candidates.empty()) << test.name;
    }
}

TEST(HiddenHomeCleanupProviderTest, AnEmptyRuleFolderIsScannedWithItsMeasuredDuration) {
    CleanupRun run;
    run.tree.folder("home/.cache/selenium");
    auto fields = testing::contextFields(run.home, reviewScope());
    // The counter is shared, so copies of the clock function made inside the context go on
    // counting together instead of starting again at 0.
    auto ticks = std::make_shared<int>(0);
    // The clock moves on by one second with each reading and never by itself, which makes the
    // measured duration exact.
    fields.now = [ticks] { return testing::fixedNow + std::chrono::seconds((*ticks)++); };
    run.scan(ScanContext(std::move(fields)));
    ASSERT_EQ(run.coverage.size(), 1u);
    // An existing folder without units still counts as looked at: it is scanned with 0 items and 0
    // bytes, not left out as a missing folder would be.
    EXPECT_EQ(run.coverage[0].status, (LocationStatus{LocationStatus::Scanned{0, ByteCount{0}}}));
    // One second means that the readings at the start and the end followed each other directly. A
    // further reading of this clock between them would raise the number.
    EXPECT_EQ(run.coverage[0].duration, 1);
}

TEST(HiddenHomeCleanupProviderTest, UnreadableFoldersMakeTheRecordPartialOrNotScanned) {
    // Permission bits do not hold back root, so the test makes sense only if the scan can run as
    // an ordinary user.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    CleanupRun run;
    run.tree.file("home/.cache/selenium/chromedriver/mac-arm64/120.0.6099.109/chromedriver", 100);
    run.tree.folder("home/.cache/selenium/geckodriver");
    // One folder inside the Selenium root is closed, while for Firebase the root itself is. The
    // first must give a partial record, the second none of its contents at all.
    run.tree.chmod("home/.cache/selenium/geckodriver", 0);
    run.tree.folder("home/.cache/firebase/emulators");
    run.tree.chmod("home/.cache/firebase/emulators", 0);
    // The child hands back a single string, so the statuses and the number of candidates are put
    // into one text there and compared here.
    const auto outcome = testing::UnprivilegedChild().run([&run] {
        run.scan();
        std::string result;
        for (const auto& record : run.coverage) result += describe(record.status) + "\n";
        return result + std::to_string(run.candidates.size());
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Firebase comes first and is not scanned. Selenium follows with 1 unit found and 1 folder
    // denied, and the last line is the count of candidates, 1. The nvm and Maestro folders do not
    // exist and add no line.
    EXPECT_EQ(outcome.value, "notScanned It could not be read (access denied).\npartial 1 denied 1\n1");
}

TEST(HiddenHomeCleanupProviderTest, CancellingAfterAUnitLeavesItsRootWithoutARecord) {
    CleanupRun run;
    run.tree.file("home/.nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin/node", 100);
    // A second unit with contents in the same root: it would give a candidate too if the scan went
    // on after being cancelled.
    run.tree.file("home/.nvm/.cache/src/node-v20.11.1/README", 100);
    // Kept in a variable because the emitter needs the control of the very context that is being
    // scanned.
    const ScanContext context = run.context();
    testing::thrown<CancellationError>(
        [&] { HiddenHomeCleanupProvider().scan(context, run.emitThenCancel(context.control)); });
    // The missing coverage record is the point: a record would claim that the folder had been
    // looked at to the end, which is not so after a cancellation.
    EXPECT_EQ(run.sequence, (Strings{"candidate " + run.inHome(".nvm/.cache/bin/node-v20.11.1-darwin-arm64")}));
}

}  // namespace
}  // namespace qm
