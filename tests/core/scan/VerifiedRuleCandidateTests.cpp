/*
 * Takes the verified cleanup rules through their whole life on real files. CandidateFactory turns
 * a path into a candidate and records the evidence of the rule that vouches for it; reinspect
 * later looks at the same path again and either reaches equal evidence or returns a candidate with
 * a restriction that says why not. Most tests build a download whose times lie an hour before
 * fixedNow, check the evidence, change one thing on disk and expect exactly that change to be
 * named. The candidate and context stay the same between the two looks, so the disk alone makes
 * the difference.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fs/FileIdentityReading.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/UnitRecognition.h"
#include "core/scan/CandidateFactory.h"
#include "support/FixtureTree.h"
#include "support/TarBuilder.h"
#include "support/ZipBuilder.h"
#include "tests/core/rules/RuleTestSupport.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using std::chrono::seconds;
using testing::fixedNow;

// A fixture home with two Selenium Manager downloads, scanned with the verified rules themselves:
// the older one is removable.
class VerifiedRuleCandidateTest : public ::testing::Test {
protected:
    // An hour is 60 minutes, well beyond the 10 that the changed-recently message names, so age
    // never stands in the way of the evidence unless a test wants it to. Both versions are needed:
    // 0.4.15 has the newer 0.4.16 beside it.
    void SetUp() override {
        const Timestamp anHourAgo = fixedNow - seconds(3600);
        for (const std::string version : {"0.4.15", "0.4.16"}) {
            const std::string folder = "home/.cache/selenium/manager/" + version;
            tree.file(folder + "/selenium-manager", testing::machOProgram);
            tree.chmod(folder + "/selenium-manager", 0755);
            tree.setModificationTime(folder + "/selenium-manager", anHourAgo);
            // The folder's time comes last, because creating the program inside it renews the
            // folder's own modification time.
            tree.setModificationTime(folder, anHourAgo);
        }
    }

    // The candidate the hidden-folder cache source proposes for a path below the home folder.
    static std::optional<Candidate> make(const std::string& path, const ScanContext& context) {
        CandidateFactory::PathDescription description;
        description.provider = "hiddenHomeCleanup";
        description.path = path;
        description.itemClass = ItemClass::recreatable;
        description.priority = Priority::reviewFirst;
        // Permanent deletion is offered here on purpose: the first test shows that a candidate
        // with evidence keeps the Trash alone.
        description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
        return CandidateFactory::makePathCandidate(description, context);
    }

    // Shorthand for the older of the two downloads from SetUp, the same folder that unitPath names
    // in full.
    std::optional<Candidate> make(const ScanContext& context) const {
        return make("~/.cache/selenium/manager/0.4.15", context);
    }

    // Whether re-inspection held the candidate back for exactly this reason, without evidence.
    static void expectHeldBack(const Candidate& again, const std::string& reason) {
        EXPECT_FALSE(again.cleanupRule().has_value());
        EXPECT_FALSE(again.isSelectable());
        // A candidate can carry several restrictions of different kinds. get_if gives null for one
        // that is not Excluded, so that is tested before the reason is read, and one exact match
        // of the English text is enough.
        const bool found = std::ranges::any_of(again.restrictions(), [&reason](const Restriction& restriction) {
            const auto* excluded = std::get_if<Restriction::Excluded>(&restriction.value);
            return excluded != nullptr && excluded->reason.english == reason;
        });
        EXPECT_TRUE(found) << reason;
    }

    // These three members must stay in this order. C++ initialises them as declared: home calls
    // tree.folder, and unitPath is built from home.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::string unitPath = home + "/.cache/selenium/manager/0.4.15";
};

// Walks through the whole cycle once: evidence recorded, evidence confirmed while nothing has
// changed, evidence withdrawn after a change.
TEST_F(VerifiedRuleCandidateTest, FactoryRecordsEvidenceThatReinspectionChecksAgain) {
    const ScanContext context = testing::makeContext(home);
    const auto candidate = make(context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    EXPECT_EQ(candidate->cleanupRule()->rule, CleanupRuleKind::seleniumDownload);
    // The path went in as "~/..." and the evidence holds it in full, with the home folder
    // expanded.
    EXPECT_EQ(candidate->cleanupRule()->root, unitPath);
    EXPECT_EQ(candidate->cleanupRule()->assessedAt, fixedNow);
    // Two methods went in and one comes out: permanent deletion is gone from the candidate.
    EXPECT_EQ(candidate->availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}}));
    // Checks the evidence by a second way, without the factory: the unit is worked out again from
    // the path and the home folder, and validate compares the evidence with it and with the
    // folder's present lstat identity. An empty result means no objection.
    const auto unit = CleanupRules::unit(unitPath, home);
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(CleanupRules::validate(candidate->cleanupRule(), *unit, lstatIdentity(unitPath)), std::nullopt);
    EXPECT_TRUE(candidate->restrictions().empty());

    // With the disk unchanged, the second look must reach equal evidence, or an untouched download
    // would be lost between scan and cleanup.
    const auto again = CandidateFactory::reinspect(*candidate, context);
    EXPECT_EQ(again.cleanupRule(), candidate->cleanupRule());

    // Something changed inside a moment ago: re-inspection no longer vouches for it.
    tree.file("home/.cache/selenium/manager/0.4.15/partial", 1, fixedNow - seconds(10));
    // The added file is dated 10 seconds before fixedNow, and 10 seconds is far less than the 600
    // that the message speaks of. The original candidate is passed again; reinspect returns a new
    // one and leaves it as it was.
    const auto changed = CandidateFactory::reinspect(*candidate, context);
    EXPECT_FALSE(changed.cleanupRule().has_value());
    // Searches the whole list, since this reason need not come first, and spells out the key and
    // argument as well as the English text.
    EXPECT_TRUE(std::ranges::find(changed.restrictions(),
                                  Restriction{Restriction::Excluded{LocalizedMessage(
                                      "core.cleanupRule.check.changedRecently",
                                      "It changed in the last 10 minutes; a download or build may still be writing it.",
                                      {LocalizedMessage::Argument::text("10")})}}) != changed.restrictions().end());
    EXPECT_FALSE(changed.isSelectable());
}

// A folder above rule locations is no unit of its own, so it gets no evidence. It still becomes a
// candidate, but one that cannot be selected. The provider differs from the other tests to show
// that the refusal does not hang on the hidden-folder source.
TEST_F(VerifiedRuleCandidateTest, AFolderHoldingRuleLocationsIsHeldBackForEverySource) {
    // Below ~/.cache itself, which holds protected caches: that reason would come first.
    tree.file("home/.cache/firebase/other/file", 5);
    // The fixture has no emulators folder, just an unrelated file. The refusal below therefore
    // follows from where the folder lies, not from downloads found in it.
    const ScanContext context = testing::makeContext(home);
    CandidateFactory::PathDescription description;
    description.provider = "largeLocations";
    description.path = "~/.cache/firebase";
    description.itemClass = ItemClass::reviewFirst;
    description.methods = {{DeletionMethod::MoveToTrash{}}};
    const auto candidate = CandidateFactory::makePathCandidate(description, context);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_FALSE(candidate->cleanupRule().has_value());
    ASSERT_FALSE(candidate->restrictions().empty());
    // Looks at the front of the list, so this reason must come before any other. The rule's title
    // is passed as a nested message, not as finished text, and appears in the middle of the
    // English sentence.
    EXPECT_EQ(candidate->restrictions().front(),
              (Restriction{Restriction::Excluded{LocalizedMessage(
                  "core.cleanupRule.zone.holdsRuleLocation",
                  "It holds firebase emulator downloads, which are only moved to the Trash one by one under their own "
                  "rule.",
                  {LocalizedMessage::Argument::message(sentenceTitle(CleanupRuleKind::firebaseEmulatorDownload))})}}));
    EXPECT_FALSE(candidate->isSelectable());
}

// This cache is judged by its contents and by the build folders around it, so the fixture needs
// the neighbouring Build folders as well as the cache itself.
TEST_F(VerifiedRuleCandidateTest, MaestroCacheIsCheckedByItsOwnRuleInTheFactoryAndAgainInReinspection) {
    const Timestamp anHourAgo = fixedNow - seconds(3600);
    const std::string derived = "home/.maestro/maestro-iphonesimulator-driver-build/DD";
    tree.folder(derived + "/Build/Intermediates.noindex/XCBuildData");
    tree.folder(derived + "/Build/Products/Debug-iphonesimulator/maestro-driver-iosUITests-Runner.app");
    tree.file(derived + "/ModuleCache.noindex/Foundation-1.pcm", 100, anHourAgo);
    // Set after the .pcm file is written, since adding the file renews the folder's time.
    tree.setModificationTime(derived + "/ModuleCache.noindex", anHourAgo);
    const ScanContext context = testing::makeContext(home);
    CandidateFactory::PathDescription description;
    description.provider = "hiddenHomeCleanup";
    description.path = "~/.maestro/maestro-iphonesimulator-driver-build/DD/ModuleCache.noindex";
    description.itemClass = ItemClass::recreatable;
    description.methods = {{DeletionMethod::MoveToTrash{}}};
    const auto candidate = CandidateFactory::makePathCandidate(description, context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    EXPECT_EQ(candidate->cleanupRule()->references.size(), 2u);
    // The last fact is a statement about all files inside. Here that is the single
    // Foundation-1.pcm, and the lock file added below is what it no longer covers.
    EXPECT_EQ(candidate->cleanupRule()->facts.back(), "Every file inside is one Xcode keeps in ModuleCache.noindex.");

    // An empty lock file is enough. It and the folder are both dated an hour back, so the refusal
    // must come from the presence of the lock and cannot be the changed-recently one.
    tree.file(derived + "/ModuleCache.noindex/build.lock", 0, anHourAgo);
    tree.setModificationTime(derived + "/ModuleCache.noindex", anHourAgo);
    const auto again = CandidateFactory::reinspect(*candidate, context);
    EXPECT_FALSE(again.cleanupRule().has_value());
    EXPECT_TRUE(std::ranges::find(again.restrictions(), Restriction{Restriction::Excluded{LocalizedMessage(
                                                            "core.cleanupRule.maestro.locked",
                                                            "A build is writing it (lock files are inside).", {})}}) !=
                again.restrictions().end());
}

// The evidence for this rule comes from listing the archive inside the folder, so the test needs a
// real gzipped tar and not just a file with the right name.
TEST_F(VerifiedRuleCandidateTest, NodeDownloadIsListedInTheFactoryAndRefusedOnceItsArchiveChanged) {
    const Timestamp anHourAgo = fixedNow - seconds(3600);
    const std::string slug = "node-v20.11.1-darwin-x64";
    const std::string folder = "home/.nvm/.cache/bin/" + slug;
    const std::string archive = folder + "/" + slug + ".tar.gz";
    // Builds an archive with three entries: the top folder, bin/node and one file of the caller's
    // choice. With LICENSE it passes as a release; with another name the extra file is the one
    // difference.
    const auto release = [&slug](const std::string& extra) {
        testing::TarBuilder tar;
        tar.directory(slug + "/").file(slug + "/bin/node", "program").file(slug + "/" + extra, "x");
        return testing::gzipMember(tar.endMarker().bytes());
    };
    tree.file("home/.nvm/nvm.sh", "# nvm");
    tree.file(archive, release("LICENSE"));
    // The archive first, then the folder. Both times are set after the archive has been written,
    // because that write renews them.
    tree.setModificationTime(archive, anHourAgo);
    tree.setModificationTime(folder, anHourAgo);
    const ScanContext context = testing::makeContext(home);
    const auto candidate = make("~/.nvm/.cache/bin/" + slug, context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    EXPECT_EQ(candidate->cleanupRule()->rule, CleanupRuleKind::nodeDownload);
    ASSERT_EQ(candidate->cleanupRule()->references.size(), 1u);
    // The archive is recorded as a reference of the evidence, by its full path.
    EXPECT_EQ(candidate->cleanupRule()->references[0].path, tree.path(archive).string());
    // The 3 counts the folder entry too: the top folder, bin/node and LICENSE.
    EXPECT_EQ(candidate->cleanupRule()->facts.front(), "All 3 entries of " + slug +
                                                           ".tar.gz were listed: every one is "
                                                           "inside " +
                                                           slug + "/, and none is protected.");
    EXPECT_TRUE(candidate->isSelectable());
    EXPECT_EQ(CandidateFactory::reinspect(*candidate, context).cleanupRule(), candidate->cleanupRule());

    // Replaced by an archive of the same age holding something a release does not.
    tree.file(archive, release("notes.txt"));
    // With both times put back to an hour ago, age cannot explain the refusal. Only a fresh
    // listing of the archive can find notes.txt.
    tree.setModificationTime(archive, anHourAgo);
    tree.setModificationTime(folder, anHourAgo);
    expectHeldBack(CandidateFactory::reinspect(*candidate, context),
                   "The download holds something a Node.js download does not (" + slug + "/notes.txt).");
}

// An unpacked emulator counts as a plain download while each file in it matches the ZIP beside it.
// The ZIP lies outside the unit, so it appears as a reference and not as part of the root.
TEST_F(VerifiedRuleCandidateTest, UnpackedFirebaseEmulatorIsMatchedWithItsZipInTheFactoryAndAgainInReinspection) {
    const Timestamp anHourAgo = fixedNow - seconds(3600);
    const std::string folder = "home/.cache/firebase/emulators/ui-v1.11.7";
    tree.file(folder + "/server/server.js", "require('./app');");
    testing::ZipBuilder zip;
    // Must have the same name and text as the file on disk, because size and CRC-32 are compared
    // entry by entry.
    zip.add("server/server.js", "require('./app');");
    zip.writeTo(tree.path(folder + ".zip"));
    // All four times are set after the last write, since creating files renews the times of the
    // folders that hold them.
    for (const std::string& entry : {folder + ".zip", folder + "/server/server.js", folder + "/server", folder}) {
        tree.setModificationTime(entry, anHourAgo);
    }
    const ScanContext context = testing::makeContext(home);
    const auto candidate = make("~/.cache/firebase/emulators/ui-v1.11.7", context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    EXPECT_EQ(candidate->cleanupRule()->rule, CleanupRuleKind::firebaseEmulatorDownload);
    ASSERT_EQ(candidate->cleanupRule()->references.size(), 1u);
    EXPECT_EQ(candidate->cleanupRule()->references[0].path, tree.path(folder + ".zip").string());
    EXPECT_EQ(candidate->cleanupRule()->facts,
              std::vector<std::string>{"Every file in it is in ui-v1.11.7.zip beside it, with the same size and "
                                       "contents (the CRC-32 the ZIP records for each)."});
    EXPECT_EQ(CandidateFactory::reinspect(*candidate, context).cleanupRule(), candidate->cleanupRule());

    // The same size and age, other contents.
    tree.file(folder + "/server/server.js", "require('./evil')");
    // Both texts are 17 bytes long, and the old time is put back here. Neither size nor age gives
    // the change away, so the comparison of contents has to find it.
    tree.setModificationTime(folder + "/server/server.js", anHourAgo);
    expectHeldBack(CandidateFactory::reinspect(*candidate, context),
                   "A file in it differs from ui-v1.11.7.zip (server/server.js): it may have been changed here.");
}

// Here the unit is a single file and not a folder, so there is nothing beside or inside it to
// compare; its name, contents and mode have to do.
TEST_F(VerifiedRuleCandidateTest, FirebaseProgramFileIsCheckedInTheFactoryAndAgainInReinspection) {
    const Timestamp anHourAgo = fixedNow - seconds(3600);
    const std::string program = "home/.cache/firebase/emulators/dataconnect-emulator-1.3.4";
    tree.file(program, testing::machOProgram);
    // The execute bits are part of the evidence, as the end of this test shows by taking them
    // away.
    tree.chmod(program, 0755);
    tree.setModificationTime(program, anHourAgo);
    const ScanContext context = testing::makeContext(home);
    const auto candidate = make("~/.cache/firebase/emulators/dataconnect-emulator-1.3.4", context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    // The version in the fact comes from the file name: dataconnect-emulator-1.3.4 gives 1.3.4.
    EXPECT_EQ(candidate->cleanupRule()->facts,
              std::vector<std::string>{"A macOS program the Firebase CLI downloads (Data Connect emulator 1.3.4)."});
    EXPECT_EQ(CandidateFactory::reinspect(*candidate, context).cleanupRule(), candidate->cleanupRule());

    // Changing the mode touches neither the contents nor the modification time, so no time has to
    // be put back. The file still begins as a macOS program, yet without execute bits it no longer
    // counts as one.
    tree.chmod(program, 0644);
    expectHeldBack(CandidateFactory::reinspect(*candidate, context),
                   "It is not a macOS program, which is how the Firebase CLI downloads this emulator.");
}

// A driver is removable while a newer one lies beside it and Selenium Manager's metadata does not
// name it. The second condition depends on a file outside the unit, which may appear after the
// scan.
TEST_F(VerifiedRuleCandidateTest, SeleniumDriverIsCheckedInTheFactoryAndRefusedOnceMetadataNamesIt) {
    const Timestamp anHourAgo = fixedNow - seconds(3600);
    const std::string driverFolder = "home/.cache/selenium/chromedriver/mac-arm64";
    // Two versions, because the newest one stays: 119.0.6045.105 can go only while 120.0.6099.109
    // is there.
    for (const std::string version : {"119.0.6045.105", "120.0.6099.109"}) {
        tree.file(driverFolder + "/" + version + "/chromedriver", testing::machOProgram);
        tree.chmod(driverFolder + "/" + version + "/chromedriver", 0755);
        tree.setModificationTime(driverFolder + "/" + version + "/chromedriver", anHourAgo);
        tree.setModificationTime(driverFolder + "/" + version, anHourAgo);
    }
    const ScanContext context = testing::makeContext(home);
    const auto candidate = make("~/.cache/selenium/chromedriver/mac-arm64/119.0.6045.105", context);
    ASSERT_TRUE(candidate.has_value());
    ASSERT_TRUE(candidate->cleanupRule().has_value());
    // The facts are compared as a whole list, so their order counts too. The third holds just as
    // long as no metadata file exists, which is true until the end of this test.
    EXPECT_EQ(candidate->cleanupRule()->facts,
              (std::vector<std::string>{"It holds only chromedriver, a macOS program.",
                                        "A newer chromedriver (120.0.6099.109) is beside it.",
                                        "Selenium Manager keeps no metadata file here; the newest version of each "
                                        "driver stays."}));
    EXPECT_EQ(CandidateFactory::reinspect(*candidate, context).cleanupRule(), candidate->cleanupRule());

    // Nothing in the driver's own folder changes. The refusal shows that reinspect reads the
    // metadata again and does not rely on the fact recorded earlier.
    tree.file("home/.cache/selenium/se-metadata.json",
              R"({"drivers":[{"driver_name":"chromedriver","driver_version":"119.0.6045.105"}]})");
    expectHeldBack(CandidateFactory::reinspect(*candidate, context),
                   "Kept: Selenium Manager's metadata names this version.");
}

}  // namespace
}  // namespace qm
