/*
 * Tests the check that decides whether a Node.js download kept by nvm may be removed. NodeCache
 * writes a small prebuilt and a small source archive into a fixture home; a test changes that tree
 * or its archive and then runs the rule's check alone, or a full assessment that includes
 * recognition and the generic blockers. The tests fix the order of the stages: the folder's shape
 * is judged first, then the archive is listed, then its entries are judged. A download refused in
 * the first two stages yields no facts and no settled path, whereas one refused for its entries
 * still yields both. The last test asks the membership function directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>

#include "core/archive/TarArchive.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/rules/NodeDownloadRule.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/UnitRecognition.h"
#include "support/FixtureTree.h"
#include "support/TarBuilder.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using std::chrono::seconds;
using testing::ruleNow;
using testing::TarBuilder;
using Kind = TarArchive::EntryKind;

// This one name is the cache folder, the stem of the archive and the top folder inside it. The
// version 20.11.1 is also written out in the units, folders and messages below, so a change here
// has to be carried there.
const std::string slug = "node-v20.11.1-darwin-arm64";
const std::string binFolder = "home/.nvm/.cache/bin/" + slug;
const std::string archiveName = slug + ".tar.xz";
const std::string sourceSlug = "node-v20.11.1";
const std::string srcFolder = "home/.nvm/.cache/src/" + sourceSlug;
// This is the closing fact whenever no real folder for the version exists in ~/.nvm/versions/node.
const std::string notInstalled = "Node v20.11.1 is not installed; nvm downloads it again if you install this version.";

// The entries of a small prebuilt release: its top folder, node, an npm link, a header, npm's
// package and a manual page.
TarBuilder prebuiltRelease() {
    // These are eight entries, and the expected fact "All 8 entries" and the counts in later
    // tables depend on that number. The folders include, lib and share have no entries of their
    // own, which the check accepts. Type '2' is a symbolic link in a tar header.
    TarBuilder tar;
    tar.directory(slug + "/")
        .directory(slug + "/bin/")
        .file(slug + "/bin/node", "program")
        .header({.name = slug + "/bin/npm", .type = '2'})
        .file(slug + "/include/node/node.h", "header")
        .file(slug + "/lib/node_modules/npm/package.json", "{}")
        .file(slug + "/share/man/man1/node.1", "manual")
        .file(slug + "/LICENSE", "licence");
    // The end marker is left off so that callers can still append entries; whoever writes the
    // archive adds it just before compressing.
    return tar;
}

// nvm's cache in a fixture home: nvm.sh, a prebuilt download of 20.11.1 holding its .tar.xz
// and a source download of it holding its .tar.gz, every entry an hour old when assessed.
struct NodeCache {
    NodeCache() {
        tree.file("home/.nvm/nvm.sh", "# nvm");
        archive(binFolder + "/" + archiveName, testing::xzStream(prebuiltRelease().endMarker().bytes()));
        // The three entries added here are the ones counted in the source download's fact. The
        // configure script is the one the rule insists on.
        TarBuilder source;
        source.directory(sourceSlug + "/")
            .file(sourceSlug + "/configure", "#!/bin/sh")
            .file(sourceSlug + "/README.md", "read me");
        archive(srcFolder + "/" + sourceSlug + ".tar.gz", testing::gzipMember(source.endMarker().bytes()));
    }

    void archive(const std::string& relative, const std::string& bytes) { tree.file(relative, bytes); }

    // The prebuilt download's archive replaced by one holding these entries.
    void release(TarBuilder tar) { archive(binFolder + "/" + archiveName, testing::xzStream(tar.endMarker().bytes())); }

    std::string path(const std::string& relative) const { return tree.path(relative).string(); }

    // The rule's own check alone on a download folder, with the manifest as it is on disk now.
    testing::CheckOutcome check(const std::string& relative, bool prebuilt,
                                const std::optional<MeasurementResult::Manifest>& recorded = std::nullopt) const {
        const std::string unitPath = path(relative);
        const std::string name = prebuilt ? slug : sourceSlug;
        const CleanupUnit unit{CleanupRuleKind::nodeDownload, unitPath,
                               prebuilt ? CleanupUnit::Shape{CleanupUnit::NodeBinary{name, "20.11.1"}}
                                        : CleanupUnit::Shape{CleanupUnit::NodeSource{name, "20.11.1"}}};
        // A test can pass a manifest taken earlier, so that what was measured differs from what is
        // on disk when the check runs.
        const auto manifest = recorded ? *recorded : testing::manifestOf(unitPath);
        CleanupRules::Check check{unit, env, manifest, {}, {}, {}, {}};
        // The name, the version and the prebuilt flag have to agree with the unit's shape, so the
        // name and the shape are both chosen by the same flag.
        CleanupRules::checkNodeDownload(name, "20.11.1", prebuilt, check);
        return testing::outcomeOf(check);
    }

    // A full assessment of a unit recognised from its path, with every entry an hour old.
    RuleAssessment assess(const std::string& relative) {
        // Each call works on the tree as it stands at that moment, so a test can assess, change
        // the archive and assess again.
        return testing::assessAnHourLater(tree, "home/.nvm/.cache", relative, env);
    }

    // The order of these members matters: home is created inside tree, and env is built from home.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    // Tests change this before calling check or assess, for example to cancel the listing or to
    // put protection rules in place.
    RuleEnvironment env = testing::ruleEnvironment(home);
};

TEST(NodeDownloadRule, APrebuiltDownloadPassesWithItsArchiveAsEvidence) {
    NodeCache cache;
    const auto assessment = cache.assess(binFolder);
    EXPECT_EQ(assessment.blockerTexts(), std::vector<std::string>{});
    EXPECT_EQ(assessment.factTexts(),
              (std::vector<std::string>{"All 8 entries of " + archiveName + " were listed: every one is inside " +
                                            slug + "/, and none is protected.",
                                        notInstalled}));
    const std::string archivePath = cache.path(binFolder + "/" + archiveName);
    // A completely listed archive is reported as settled under its absolute path.
    EXPECT_EQ(assessment.settledReviewPaths, std::set<std::string>{archivePath});
    ASSERT_TRUE(assessment.evidence.has_value());
    EXPECT_EQ(assessment.evidence->rule, CleanupRuleKind::nodeDownload);
    // The archive is listed a second time to obtain the expected digest, so no literal has to be
    // kept in step with the fixture's bytes. An incomplete listing could not serve as the expected
    // value, hence the assertion.
    const auto listing = TarArchive::list(archivePath, {}, {});
    ASSERT_TRUE(listing.isComplete());
    // The evidence ties together the path, the file's identity and the digest of the listing, so a
    // difference in any of the three fails the comparison.
    EXPECT_EQ(assessment.evidence->references,
              (std::vector<CleanupReference>{{archivePath, lstatIdentity(archivePath), listing.digest}}));
}

TEST(NodeDownloadRule, ASourceDownloadPassesAndAnInstalledVersionIsStated) {
    NodeCache cache;
    // An empty folder is enough for the version to count as installed. That changes only the last
    // fact; it does not block the removal.
    cache.tree.folder("home/.nvm/versions/node/v20.11.1");
    const auto outcome = cache.check(srcFolder, false);
    EXPECT_EQ(outcome.blockers, std::vector<std::string>{});
    EXPECT_EQ(outcome.facts,
              (std::vector<std::string>{"All 3 entries of node-v20.11.1.tar.gz were listed: every one is inside "
                                        "node-v20.11.1/, and none is protected.",
                                        "Node v20.11.1 is installed in ~/.nvm/versions; nvm needs this download "
                                        "only to install it again."}));
    // Stops the test before the first reference is indexed.
    ASSERT_EQ(outcome.references.size(), 1u);
    EXPECT_EQ(outcome.references[0].path, cache.path(srcFolder + "/node-v20.11.1.tar.gz"));
}

TEST(NodeDownloadRule, AnInstalledVersionFolderThatIsALinkDoesNotCount) {
    NodeCache cache;
    cache.tree.folder("home/elsewhere");
    // The target climbs from versions/node to the home folder and ends at the real folder
    // elsewhere. The link therefore resolves, and the version still does not count because the
    // entry itself is a link.
    cache.tree.symlink("home/.nvm/versions/node/v20.11.1", "../../../elsewhere");
    EXPECT_EQ(cache.check(srcFolder, false).facts.back(), notInstalled);
}

TEST(NodeDownloadRule, TheFolderMustHoldOneArchiveAndNothingElseBeforeItIsListed) {
    struct Row {
        std::string name;
        // Makes one change to a fresh, acceptable cache, so the expected blockers come from that
        // change alone.
        std::function<void(NodeCache&)> arrange;
        std::vector<std::string> blockers;
    };
    const std::string inProgress =
        "An nvm install was interrupted or is still running: its working folder “files” is inside.";
    // Unexpected files are named by their path below the unit, and a folder counts along with what
    // it holds (extra and extra/inner.txt). A .tar.gz under the expected name is taken as a second
    // download and not as an unexpected file.
    const std::vector<Row> rows{
        {"nvm.sh missing",
         [](NodeCache& c) { std::filesystem::remove(c.tree.path("home/.nvm/nvm.sh")); },
         {"~/.nvm does not look like an nvm installation (nvm.sh is missing)."}},
        {"nvm.sh a link",
         [](NodeCache& c) {
             // The link leads to an existing nvm.sh in the home folder, so the refusal comes from
             // the type of the entry and not from a dangling target.
             std::filesystem::remove(c.tree.path("home/.nvm/nvm.sh"));
             c.tree.file("home/nvm.sh", "# nvm");
             c.tree.symlink("home/.nvm/nvm.sh", "../nvm.sh");
         },
         {"~/.nvm does not look like an nvm installation (nvm.sh is missing)."}},
        {"nvm's working folder inside",
         [](NodeCache& c) {
             // Two files at different depths give one blocker about the working folder, and
             // neither is listed as unexpected.
             c.tree.file(binFolder + "/files/a", "1");
             c.tree.file(binFolder + "/files/b/c", "2");
         },
         {inProgress}},
        {"two unexpected files",
         [](NodeCache& c) {
             // Names sort by character code, so the capital S puts SHASUMS256.txt before notes.txt
             // although it is created second.
             c.tree.file(binFolder + "/notes.txt", "mine");
             c.tree.file(binFolder + "/SHASUMS256.txt", "sums");
         },
         {"It holds files nvm does not keep here (SHASUMS256.txt, notes.txt)."}},
        {"a nested unexpected file counts by its path",
         [](NodeCache& c) { c.tree.file(binFolder + "/extra/inner.txt", "x"); },
         {"It holds files nvm does not keep here (extra, extra/inner.txt)."}},
        {"five unexpected files",
         [](NodeCache& c) {
             // The files are created in reverse to show that the message sorts them. Five names
             // leave two after the first three are shown.
             for (const std::string name : {"e", "d", "c", "b", "a"}) c.tree.file(binFolder + "/" + name, "x");
         },
         {"It holds files nvm does not keep here (a, b, c and 2 more)."}},
        {"no archive",
         [](NodeCache& c) { std::filesystem::remove(c.tree.path(binFolder + "/" + archiveName)); },
         {"The download is not in it."}},
        {"the archive a link",
         [](NodeCache& c) {
             // The archive is moved to the home folder and four steps up from the download folder
             // lead back there, so the link resolves to good data. It is refused as a link all the
             // same, and it is not listed as an unexpected file either.
             std::filesystem::rename(c.tree.path(binFolder + "/" + archiveName), c.tree.path("home/real.tar.xz"));
             c.tree.symlink(binFolder + "/" + archiveName, "../../../../real.tar.xz");
         },
         {"The download is not in it."}},
        {"the archive a pipe",
         [](NodeCache& c) {
             // Opening a pipe for reading can wait forever for a writer, so the entry has to be
             // turned down by its type before anything tries to read it.
             std::filesystem::remove(c.tree.path(binFolder + "/" + archiveName));
             c.tree.fifo(binFolder + "/" + archiveName);
         },
         {"The download is not in it."}},
        {"both archives",
         [](NodeCache& c) { c.tree.file(binFolder + "/" + slug + ".tar.gz", "gz"); },
         {"It holds two downloads of the same version."}},
        {"an empty archive",
         [](NodeCache& c) { c.tree.file(binFolder + "/" + archiveName, ""); },
         {"The download is empty."}},
    };
    for (const auto& row : rows) {
        NodeCache cache;
        row.arrange(cache);
        const auto outcome = cache.check(binFolder, true);
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        // Facts, references and settled paths all stay empty, because the archive is not listed
        // once the folder's shape is refused.
        EXPECT_EQ(outcome.facts, std::vector<std::string>{}) << row.name;
        EXPECT_EQ(outcome.references, std::vector<CleanupReference>{}) << row.name;
        EXPECT_TRUE(outcome.settled.empty()) << row.name;
    }
}

TEST(NodeDownloadRule, AUnitThatIsAFileIsNotAFolder) {
    NodeCache cache;
    std::filesystem::remove_all(cache.tree.path(binFolder));
    // The unit still claims to be a prebuilt download, and only the type of its root entry has
    // changed. The check answers with this single blocker and does not go on to report a missing
    // archive.
    cache.tree.file(binFolder, "a file");
    EXPECT_EQ(cache.check(binFolder, true).blockers, std::vector<std::string>{"It is not a folder."});
}

TEST(NodeDownloadRule, AGenericBlockerKeepsTheArchiveUnread) {
    NodeCache cache;
    const auto assessment = cache.assess(binFolder);
    // Shows that the download is acceptable first, so the new modification time is the only
    // possible cause of the refusal below.
    ASSERT_TRUE(assessment.permitsRemoval());
    // Ten seconds before the assessment lies well inside the ten-minute limit.
    cache.tree.setModificationTime(binFolder + "/" + archiveName, ruleNow - seconds(10));
    // The unit is recognised and assessed by hand here, because cache.assess would make every
    // entry an hour old again.
    const auto unit = CleanupRules::unit(cache.path(binFolder), cache.home);
    const auto recent = CleanupRules::assess(*unit, testing::manifestOf(cache.path(binFolder)), {}, cache.env);
    EXPECT_EQ(
        recent.blockerTexts(),
        std::vector<std::string>{"It changed in the last 10 minutes; a download or build may still be writing it."});
    // The fact with the number of entries would appear if the archive had been listed, so an empty
    // list shows that the rule's own check was held back.
    EXPECT_EQ(recent.factTexts(), std::vector<std::string>{});
    EXPECT_TRUE(recent.settledReviewPaths.empty());
}

TEST(NodeDownloadRule, AnArchiveThatCannotBeListedCompletelyIsRefused) {
    struct Row {
        std::string name;
        std::function<void(NodeCache&)> arrange;
        // Left empty in the rows that are not about cancelling, which means that nothing
        // interrupts the listing.
        std::function<bool()> isCancelled;
    };
    // The cut-short row writes 700 bytes of the plain tar. Tar data comes in blocks of 512 bytes,
    // so the first header is whole and the second breaks off after 188 bytes.
    const std::vector<Row> rows{
        {"damaged data", [](NodeCache& c) { c.archive(binFolder + "/" + archiveName, "not a tar file at all"); }, {}},
        {"cut short",
         [](NodeCache& c) { c.archive(binFolder + "/" + archiveName, prebuiltRelease().bytes().substr(0, 700)); },
         {}},
        {"cancelled", [](NodeCache&) {}, [] { return true; }},
    };
    for (const auto& row : rows) {
        NodeCache cache;
        row.arrange(cache);
        cache.env.isCancelled = row.isCancelled;
        const std::string archivePath = cache.path(binFolder + "/" + archiveName);
        // The test lists the archive itself with the same cancel function as the check, so both
        // stop for the same reason and the blocker can be compared with this listing's own
        // summary.
        const auto listing = TarArchive::list(archivePath, {}, row.isCancelled);
        ASSERT_FALSE(listing.isComplete()) << row.name;
        const auto outcome = cache.check(binFolder, true);
        EXPECT_EQ(outcome.blockers, std::vector<std::string>{"The download could not be listed completely (" +
                                                             listing.problemSummary().english + ")."})
            << row.name;
        EXPECT_TRUE(outcome.facts.empty()) << row.name;
        EXPECT_TRUE(outcome.settled.empty()) << row.name;
    }
}

TEST(NodeDownloadRule, APipeSwappedInAfterMeasuringIsRefusedWithoutStalling) {
    NodeCache cache;
    // Taken while the archive is still a regular file, so the check passes the folder's shape and
    // reaches the listing, which then meets the pipe.
    const auto recorded = testing::manifestOf(cache.path(binFolder));
    std::filesystem::remove(cache.tree.path(binFolder + "/" + archiveName));
    // No writer ever opens this pipe, so a listing that waited for one would hang the test instead
    // of failing it.
    cache.tree.fifo(binFolder + "/" + archiveName);
    const auto outcome = cache.check(binFolder, true, recorded);
    ASSERT_EQ(outcome.blockers.size(), 1u);
    // Only the start is compared, since the reason in brackets is not what this test is about.
    EXPECT_TRUE(outcome.blockers[0].starts_with("The download could not be listed completely ("))
        << outcome.blockers[0];
    EXPECT_TRUE(outcome.facts.empty());
}

TEST(NodeDownloadRule, TheListedEntriesMustBeThoseOfTheRelease) {
    struct Row {
        std::string name;
        // Builds the whole archive anew for its row, either from the standard release or from
        // nothing.
        std::function<TarBuilder()> release;
        std::vector<std::string> blockers;
        std::string listedFact;
    };
    // Turns a change into a function that builds a fresh release and applies the change to it. The
    // inner function copies extra because it is called long after this one has returned.
    const auto release = [](std::function<void(TarBuilder&)> extra) {
        return [extra] {
            TarBuilder tar = prebuiltRelease();
            extra(tar);
            return tar;
        };
    };
    // The count is the release's eight entries plus those a row adds: nine with one extra, twelve
    // with four.
    const auto allListed = [](int count) {
        return "All " + std::to_string(count) + " entries of " + archiveName + " were listed: every one is inside " +
               slug + "/, and none is protected.";
    };
    // Blockers about entries add up: an entry outside the top folder is reported for its place and
    // again as something a release does not hold.
    const std::vector<Row> rows{
        {"an entry outside the slug folder",
         release([](TarBuilder& t) { t.file("other/evil", "x"); }),
         {"The download holds files outside its " + slug + " folder.",
          "The download holds something a Node.js download does not (other/evil)."},
         allListed(9)},
        {"entries a release does not hold",
         release([](TarBuilder& t) {
             // Type '1' is a hard link, which is refused here although npx is an expected name.
             // With the three files below that makes four strangers, of which three are named and
             // the last is counted.
             t.header({.name = slug + "/bin/npx", .type = '1'});
             t.file(slug + "/bin/tools/x", "x");
             t.file(slug + "/lib/node_modules/left-pad/index.js", "x");
             t.file(slug + "/notes.txt", "x");
         }),
         {"The download holds something a Node.js download does not (" + slug + "/bin/npx, " + slug + "/bin/tools/x, " +
          slug + "/lib/node_modules/left-pad/index.js and 1 more)."},
         allListed(12)},
        {"no bin/node",
         [] {
             TarBuilder tar;
             tar.directory(slug + "/").file(slug + "/LICENSE", "licence");
             return tar;
         },
         {"It is not a Node.js download (bin/node is missing)."},
         allListed(2)},
        {"bin/node a link",
         [] {
             // A link in place of the program fails twice: it is not an accepted kind for that
             // name, and it does not count as bin/node being present.
             TarBuilder tar;
             tar.directory(slug + "/").header({.name = slug + "/bin/node", .type = '2'});
             return tar;
         },
         {"The download holds something a Node.js download does not (" + slug + "/bin/node).",
          "It is not a Node.js download (bin/node is missing)."},
         allListed(2)},
        {"only the slug folder",
         [] {
             // One entry switches the fact to its singular wording.
             TarBuilder tar;
             tar.directory(slug + "/");
             return tar;
         },
         {"It is not a Node.js download (bin/node is missing)."},
         "The only entry of " + archiveName + " was listed: it is inside " + slug + "/, and it is not protected."},
    };
    for (const auto& row : rows) {
        NodeCache cache;
        cache.release(row.release());
        const auto outcome = cache.check(binFolder, true);
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        // Unlike a refusal for the folder's shape, a refusal for the entries leaves both facts in
        // place.
        EXPECT_EQ(outcome.facts, (std::vector<std::string>{row.listedFact, notInstalled})) << row.name;
        // A good listing is recorded whatever its entries show.
        EXPECT_EQ(outcome.settled, std::set<std::string>{cache.path(binFolder + "/" + archiveName)}) << row.name;
        EXPECT_EQ(outcome.references.size(), 1u) << row.name;
    }
}

TEST(NodeDownloadRule, ASourceDownloadNeedsItsConfigureScript) {
    NodeCache cache;
    TarBuilder tar;
    // Everything but configure is in order, so the one blocker can only be about that script.
    tar.directory(sourceSlug + "/").file(sourceSlug + "/Makefile", "all:");
    cache.archive(srcFolder + "/" + sourceSlug + ".tar.gz", testing::gzipMember(tar.endMarker().bytes()));
    // A source release is not held to the members of a prebuilt one.
    EXPECT_EQ(cache.check(srcFolder, false).blockers,
              std::vector<std::string>{"It is not a Node.js source download (configure is missing)."});
}

TEST(NodeDownloadRule, ProtectedEntriesInsideTheArchiveAreNamedRelativeToIt) {
    NodeCache cache;
    // The protection rules are built for the fixture's own home, and the check reads them from
    // env, so they have to be set before it runs.
    cache.env.protection = ProtectionEngine(MusicProductionProfile::profile(cache.home), {}, cache.home);
    TarBuilder tar = prebuiltRelease();
    // Files below share/doc are accepted as part of a release, so protection is the only thing
    // that can refuse these two. The message counts both and quotes the first with its reason.
    tar.file(slug + "/share/doc/kick.wav", "RIFF").file(slug + "/share/doc/snare.wav", "RIFF");
    cache.release(tar);
    EXPECT_EQ(cache.check(binFolder, true).blockers,
              std::vector<std::string>{"The download holds 2 protected items, e.g. " + slug +
                                       "/share/doc/kick.wav: " + L::core::protection::ruleAudioFilesReason().english});

    // The archive is built again from the plain release, so this time a single protected file
    // remains and the wording turns singular.
    cache.release(prebuiltRelease().file(slug + "/share/doc/kick.wav", "RIFF"));
    EXPECT_EQ(cache.check(binFolder, true).blockers,
              std::vector<std::string>{"The download holds 1 protected item, e.g. " + slug +
                                       "/share/doc/kick.wav: " + L::core::protection::ruleAudioFilesReason().english});
}

TEST(NodeDownloadRule, ReassessingADownloadThatChangedSinceItWasCheckedRefusesIt) {
    NodeCache cache;
    // The first assessment must allow removal, otherwise the second would not show that the change
    // made the difference.
    const auto before = cache.assess(binFolder);
    ASSERT_TRUE(before.permitsRemoval());
    TarBuilder tar = prebuiltRelease();
    tar.file(slug + "/bin/helper", "x");
    cache.release(tar);
    // The entries count as an hour old again, so the generic age limit stays silent and only the
    // new listing can refuse the download.
    const auto again = cache.assess(binFolder);
    EXPECT_EQ(again.blockerTexts(), std::vector<std::string>{"The download holds something a Node.js download does "
                                                             "not (" +
                                                             slug + "/bin/helper)."});
    EXPECT_FALSE(again.permitsRemoval());
}

TEST(NodeDownloadRule, MembersOfAPrebuiltRelease) {
    struct Row {
        std::string path;
        Kind kind;
        bool member;
    };
    const std::string s = slug;
    // Both place and kind decide. The top folder must be a directory, bin/node a regular file, and
    // npm a file or a symbolic link but not a hard link. Below include/node, the npm package and
    // the accepted parts of share, deeper paths pass too. Repeated slashes are ignored, while the
    // top folder with a trailing slash is refused. The top folder has to match as a whole
    // component, so a name that merely begins with it, such as the one ending in -other, does not
    // pass.
    const std::vector<Row> rows{
        {s, Kind::directory, true},
        {s, Kind::file, false},
        {s + "/bin", Kind::directory, true},
        {s + "/bin", Kind::file, false},
        {s + "/include", Kind::directory, true},
        {s + "/lib", Kind::directory, true},
        {s + "/share", Kind::directory, true},
        {s + "/README.md", Kind::file, true},
        {s + "/CHANGELOG.md", Kind::file, true},
        {s + "/LICENSE", Kind::directory, false},
        {s + "/bin/node", Kind::file, true},
        {s + "/bin/node", Kind::symlink, false},
        {s + "/bin/npm", Kind::symlink, true},
        {s + "/bin/npm", Kind::file, true},
        {s + "/bin/npm", Kind::hardLink, false},
        {s + "/bin/corepack", Kind::symlink, true},
        {s + "/bin/npx/x", Kind::file, false},
        {s + "/bin/yarn", Kind::file, false},
        {s + "/include/node", Kind::directory, true},
        {s + "/include/node/v8.h", Kind::file, true},
        {s + "/include/node/v8.h", Kind::symlink, false},
        {s + "/include/other.h", Kind::file, false},
        {s + "/lib/node_modules", Kind::directory, true},
        {s + "/lib/node_modules/npm/bin/npm-cli.js", Kind::file, true},
        {s + "/lib/node_modules/corepack", Kind::directory, true},
        {s + "/lib/node_modules/yarn", Kind::directory, false},
        {s + "/lib/libnode.dylib", Kind::file, false},
        {s + "/share/doc/node/gdbinit", Kind::file, true},
        {s + "/share/man", Kind::directory, true},
        {s + "/share/systemtap/tapset/node.stp", Kind::file, true},
        {s + "/share/fonts", Kind::directory, false},
        {s + "/share/doc/x", Kind::other, false},
        {s + "//bin//node", Kind::file, true},
        {s + "/", Kind::directory, false},
        {s + "-other/bin/node", Kind::file, false},
        {"bin/node", Kind::file, false},
    };
    for (const auto& row : rows) {
        // The message shows only the path, and several rows share a path and differ by kind, so
        // look up the kind in the table when one fails.
        EXPECT_EQ(CleanupRules::isNodeMember(row.path, row.kind, slug), row.member) << row.path;
    }
}

}  // namespace
}  // namespace qm
