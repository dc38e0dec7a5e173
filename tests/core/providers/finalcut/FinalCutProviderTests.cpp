/*
 * Runs the Final Cut provider on made-up homes and checks which items it reports, in which order
 * and with which protection. Libraries are looked for in known folders and in the project roots;
 * inside a library the database, originals, render files and transcoded media become separate
 * candidates. Generated media carries evidence, a restriction if its originals cannot be verified,
 * and a precondition that repeats the check before removal. Backups, Motion templates,
 * cancellation and a run with all registered providers are covered too. Tests fill the tree and
 * the scope first and then call scan, which returns a fresh recorder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/providers/DefaultProviders.h"
#include "core/providers/finalcut/FinalCutProvider.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

// A fixture home with Final Cut libraries, backups and Motion templates.
struct FinalCutHome {
    // Declared first and owned by the fixture, so the files live as long as the test that looks at
    // them.
    testing::FixtureTree tree;
    ScanScope scope;

    std::string home() const { return tree.path("home").string(); }
    std::string at(const std::string& relative) const { return home() + "/" + relative; }
    // A library with a database file, so that scanning it shows.
    void library(const std::string& relative) { tree.file("home/" + relative + "/Settings.plist", 10); }

    // Uses the scope as it is at the time of the call, so project roots must be set before. The
    // events are returned by value, so they do not depend on a later scan.
    testing::ProviderEvents scan() const {
        testing::ProviderEvents events;
        FinalCutProvider().scan(testing::makeContext(home(), scope), events.emit());
        return events;
    }
};

// Collects the messages about missing originals and skips other kinds of restriction. An empty
// result therefore says that the originals were accepted, not that the candidate has no
// restriction at all.
std::vector<std::string> restrictionTexts(const Candidate& candidate) {
    std::vector<std::string> texts;
    for (const Restriction& restriction : candidate.restrictions()) {
        if (const auto* missing = std::get_if<Restriction::OriginalsMissing>(&restriction.value)) {
            texts.push_back(missing->message.english);
        }
    }
    return texts;
}

TEST(FinalCutProviderTest, LibrariesFoundInTheRootsAndOneLevelBelowMovies) {
    FinalCutHome home;
    home.library("Movies/Trip.fcpbundle");
    home.library("Movies/Projects/Deep.fcpbundle");
    // This one lies two folders below Movies, one level more than the search goes. In Documents
    // even one level is too deep, which the Work folder shows.
    home.library("Movies/Projects/2024/TooDeep.fcpbundle");
    home.library("Documents/Top.fcpbundle");
    home.library("Documents/Work/NotFound.fcpbundle");
    home.library("Desktop/Upper.FCPBUNDLE");
    // A library is a folder, so a plain file with the extension is not one. The link beside it
    // must not bring in Trip a further time under a Desktop path.
    home.tree.file("home/Desktop/File.fcpbundle", 10);
    home.tree.symlink("home/Desktop/Link.fcpbundle", "../Movies/Trip.fcpbundle");
    // A project root listed again: its libraries are scanned twice.
    home.scope.projectRoots = {"~/Documents", home.at("Movies")};
    const auto events = home.scan();
    // Movies and Documents come first as built-in places, then the project roots in the order they
    // are listed, Documents before Movies. That makes three libraries with two entries each, and
    // no entry from Desktop.
    EXPECT_EQ(events.locations(), (std::vector<std::string>{
                                      home.at("Movies/Projects/Deep.fcpbundle/Settings.plist"),
                                      home.at("Movies/Trip.fcpbundle/Settings.plist"),
                                      home.at("Documents/Top.fcpbundle/Settings.plist"),
                                      home.at("Documents/Top.fcpbundle/Settings.plist"),
                                      home.at("Movies/Projects/Deep.fcpbundle/Settings.plist"),
                                      home.at("Movies/Trip.fcpbundle/Settings.plist"),
                                  }));
    const Candidate& database = events.candidates.front();
    EXPECT_EQ(database.name.english, "Library database (Settings.plist)");
    EXPECT_EQ(database.group, "Deep");
    // The database is shown to explain the space it takes, but as a protected item it offers no
    // method of removal.
    EXPECT_EQ(database.itemClass, ItemClass::protected_);
    EXPECT_TRUE(database.availableMethods.empty());
}

// Checks one library with a verified event, an event without originals and folders that only look
// like events, from the order of the candidates down to their evidence, restrictions and
// preconditions.
TEST(FinalCutProviderTest, TheContentsOfALibrary) {
    FinalCutHome home;
    // The trailing slash is part of the value, so file names can be appended directly here and to
    // root below.
    const std::string library = "Movies/Trip.fcpbundle/";
    home.tree.file("home/" + library + "CurrentVersion.flexolibrary", 10);
    // A database may be a folder as well as a file; both are expected as one candidate, while the
    // text file beside them is not reported.
    home.tree.file("home/" + library + "Old.flexolibrary/db", 10);
    home.tree.file("home/" + library + "Notes.txt", 10);
    // Day 1: originals present and verified for its proxies and render files.
    home.tree.file("home/" + library + "Day 1/Original Media/A001.mov", 100);
    home.tree.file("home/" + library + "Day 1/Render Files/High Quality Media/r1.mov", 30);
    home.tree.file("home/" + library + "Day 1/Transcoded Media/Proxy Media/A001.mov", 30);
    home.tree.file("home/" + library + "Day 1/Transcoded Media/High Quality Media/A001.mov", 30);
    home.tree.file("home/" + library + "Day 1/Transcoded Media/Optimized Media/A001.mov", 30);
    // Day 2: render files without any originals.
    home.tree.file("home/" + library + "Day 2/Render Files/r2.mov", 30);
    // Never events.
    home.tree.file("home/" + library + "__Temp/Render Files/t.mov", 30);
    home.tree.file("home/" + library + "Motion Templates.localized/Render Files/t.mov", 30);
    const auto events = home.scan();

    const std::string root = home.at(library);
    // The databases come before the events. Within Day 1 the order is originals, render files,
    // then the transcoded folders by name. A folder is one candidate as a whole; the clips inside
    // are not listed.
    EXPECT_EQ(events.locations(), (std::vector<std::string>{
                                      root + "CurrentVersion.flexolibrary",
                                      root + "Old.flexolibrary",
                                      root + "Day 1/Original Media",
                                      root + "Day 1/Render Files",
                                      root + "Day 1/Transcoded Media/High Quality Media",
                                      root + "Day 1/Transcoded Media/Optimized Media",
                                      root + "Day 1/Transcoded Media/Proxy Media",
                                      root + "Day 2/Render Files",
                                  }));

    const Candidate& originals = events.at(root + "Day 1/Original Media");
    EXPECT_EQ(originals.name.english, "Original media — Day 1");
    // Originals are protected and have no removal method, in contrast to the generated media made
    // from them.
    EXPECT_EQ(originals.itemClass, ItemClass::protected_);
    EXPECT_TRUE(originals.availableMethods.empty());

    const Candidate& proxies = events.at(root + "Day 1/Transcoded Media/Proxy Media");
    EXPECT_EQ(proxies.name.english, "Proxy media — Day 1");
    EXPECT_EQ(proxies.group, "Trip");
    EXPECT_EQ(proxies.owner()->english, "Trip");
    EXPECT_EQ(proxies.itemClass, ItemClass::reviewFirst);
    EXPECT_TRUE(restrictionTexts(proxies).empty());
    // The third piece of evidence is the result of the originals check, with the folder that was
    // looked at as its detail.
    ASSERT_EQ(proxies.evidence.size(), 3u);
    EXPECT_EQ(proxies.evidence[0].ruleID, RuleID("I2"));
    EXPECT_EQ(proxies.evidence[2].title.english,
              "Every generated clip has a verified original on this Mac (1 checked)");
    EXPECT_EQ(proxies.evidence[2].detail->english, root + "Day 1/Original Media");
    // The precondition carries the proxy folder, the originals folder and the library, so the
    // check can be run again at the time of removal, when files may have changed since the scan.
    const ExecutionPrecondition clipCheck{ExecutionPrecondition::FinalCutClipOriginals{
        root + "Day 1/Transcoded Media/Proxy Media", root + "Day 1/Original Media", home.at("Movies/Trip.fcpbundle")}};
    EXPECT_EQ(proxies.preconditions(), std::vector<ExecutionPrecondition>{clipCheck});
    ASSERT_EQ(proxies.owners().size(), 1u);
    EXPECT_EQ(proxies.owners().front().pathFragments,
              (std::vector<std::string>{"Final Cut Pro.app/", "Final Cut Pro Trial.app/"}));
    EXPECT_EQ(proxies.uncertainty().front().english,
              "Final Cut must be closed. Never let it upgrade the library just to clean it.");
    EXPECT_TRUE(proxies.isSelectable());
    // High Quality Media is the folder's name on disk; the user sees it as optimized media.
    EXPECT_EQ(events.at(root + "Day 1/Transcoded Media/High Quality Media").name.english, "Optimized media — Day 1");

    const Candidate& render = events.at(root + "Day 1/Render Files");
    // Render files have a rule of their own and are judged by the library's originals, not by
    // matching clip names: r1.mov has no original called r1, and still there is no restriction.
    EXPECT_EQ(render.evidence[0].ruleID, RuleID("I1"));
    EXPECT_TRUE(restrictionTexts(render).empty());

    // No originals at all: shown, held back, and checked again before removal.
    const Candidate& unverified = events.at(root + "Day 2/Render Files");
    EXPECT_EQ(
        restrictionTexts(unverified),
        std::vector<std::string>{"No original media could be verified for this event, so generated media is kept."});
    // One piece of evidence fewer than for the proxies, since there is no successful check to
    // show. The message appears as a restriction instead, and that keeps the item from being
    // selected.
    EXPECT_EQ(unverified.evidence.size(), 2u);
    EXPECT_FALSE(unverified.isSelectable());
    // Day 2 has no Original Media folder, but its path still goes into the precondition, so
    // originals that turn up later can be found by the second check.
    const ExecutionPrecondition libraryCheck{ExecutionPrecondition::FinalCutLibraryOriginals{
        home.at("Movies/Trip.fcpbundle"), root + "Day 2/Original Media"}};
    EXPECT_EQ(unverified.preconditions(), std::vector<ExecutionPrecondition>{libraryCheck});
}

TEST(FinalCutProviderTest, AnEmptyProxyFolderIsHeldBack) {
    FinalCutHome home;
    home.tree.file("home/Movies/Trip.fcpbundle/Day 1/Original Media/A.mov", 100);
    // The .DS_Store file makes the folder exist without adding a clip. The check then has 0 clips
    // to verify, and the proxies are held back although the event has an original.
    home.tree.file("home/Movies/Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/.DS_Store", 10);
    const auto events = home.scan();
    const Candidate& proxies = events.at(home.at("Movies/Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media"));
    EXPECT_FALSE(restrictionTexts(proxies).empty());
}

TEST(FinalCutProviderTest, ALibraryThatCannotBeListed) {
    FinalCutHome home;
    const ProcessOwner owner{};
    testing::ProviderEvents events;
    const std::string missing = home.at("Movies/Gone.fcpbundle");
    // Calls scanLibrary directly, because a search of the home could not come across a library
    // that is not there. A folder that cannot be listed gives no candidates and one coverage
    // record that asks for full disk access.
    FinalCutProvider::scanLibrary(missing, owner, testing::makeContext(home.home()), events.emit());
    EXPECT_TRUE(events.candidates.empty());
    EXPECT_EQ(events.coverage,
              (std::vector<LocationCoverage>{
                  {missing, "finalCut", {LocationStatus::AccessRequired{Permission::fullDiskAccess}}, 0}}));
}

TEST(FinalCutProviderTest, BackupsAndMotionTemplates) {
    FinalCutHome home;
    // Neither this marker file nor stray.txt below is a backup: the folders directly inside a
    // backup location become candidates, loose files do not.
    home.tree.file("home/Movies/Final Cut Backups.localized/.localized", 0);
    home.tree.file("home/Movies/Final Cut Backups.localized/Trip/2024-01-01.fcpbundle/db", 10);
    home.tree.file("home/Movies/Final Cut Backups/Other/db", 10);
    home.tree.file("home/Movies/Final Cut Backups/stray.txt", 10);
    // Templates are reported as one candidate for the whole folder, unlike backups, which get one
    // for each library folder. For both, the plain and the localized folder name must be
    // recognized.
    home.tree.file("home/Movies/Motion Templates.localized/Titles/t.moti", 10);
    home.tree.file("home/Movies/Motion Templates/Effects/e.moef", 10);
    const auto events = home.scan();
    EXPECT_EQ(events.locations(),
              (std::vector<std::string>{
                  home.at("Movies/Final Cut Backups.localized/Trip"), home.at("Movies/Final Cut Backups/Other"),
                  home.at("Movies/Motion Templates.localized"), home.at("Movies/Motion Templates")}));
    const Candidate& backup = events.candidates[0];
    EXPECT_EQ(backup.name.english, "Library backups: Trip");
    EXPECT_EQ(backup.group, "Backup history");
    EXPECT_EQ(backup.itemClass, ItemClass::personalData);
    // Backups stay selectable, but as personal data they are to be kept unless the user decides
    // otherwise.
    EXPECT_EQ(backup.priority, Priority::keepByDefault);
    EXPECT_EQ(backup.evidence.front().ruleID, RuleID("I5"));
    EXPECT_TRUE(backup.isSelectable());

    const Candidate& templates = events.candidates[2];
    EXPECT_EQ(templates.name.english, "Motion Templates");
    EXPECT_EQ(templates.owner()->english, "Final Cut Pro / Motion");
    EXPECT_EQ(templates.itemClass, ItemClass::protected_);
    EXPECT_TRUE(templates.availableMethods.empty());
}

TEST(FinalCutProviderTest, CancellationAtALibrary) {
    FinalCutHome home;
    home.library("Movies/Trip.fcpbundle");
    home.tree.file("home/Movies/Motion Templates/x", 10);
    const ScanContext context = testing::makeContext(home.home());
    // Cancelled before the scan begins, so the provider has to notice it by itself at the first
    // library.
    context.control->cancel();
    testing::ProviderEvents events;
    testing::thrown<CancellationError>([&] { FinalCutProvider().scan(context, events.emit()); });
    // The templates folder would give a candidate of its own, so an empty list also shows that the
    // scan did not carry on past the library.
    EXPECT_TRUE(events.candidates.empty());
}

TEST(FinalCutProviderTest, AFixtureHomeThroughTheRegisteredSources) {
    FinalCutHome home;
    home.tree.file("home/Movies/Trip.fcpbundle/Day 1/Original Media/A.mov", 100);
    home.tree.file("home/Movies/Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/A.mov", 30);
    // Goes through the whole registry instead of a provider made by hand, which shows that the
    // Final Cut source is registered and works beside the others.
    const ScanResults results =
        testing::scanResults(ProviderRegistry::defaultProviders(), testing::makeContext(home.home()));
    // Must be asserted before the summary is used, as the next line dereferences it.
    ASSERT_TRUE(results.summary.has_value());
    EXPECT_TRUE(results.summary->failures.empty());
    std::vector<std::string> names;
    for (const Candidate& candidate : results.current()) {
        // Other sources may report the same fixture files, so their candidates are filtered out by
        // provider.
        if (candidate.providerID == FinalCutProvider::providerID) names.push_back(candidate.name.english);
    }
    // Sorted because this test is about which items are found and not about the order in which
    // results arrive.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Original media — Day 1", "Proxy media — Day 1"}));
}

}  // namespace
}  // namespace qm
