/*
 * Takes the browser cache source through a whole scan of a fixture home and checks the resulting
 * candidates: their order, restrictions, selectability and recommendation. FixtureHome supplies
 * the files, a running browser and the installed applications; scanThroughTheCoordinator drains
 * the event stream into ScanResults and notes the source's own order on the way, since the results
 * are looked up by ID. The second test calls the provider directly on a cache behind a linked
 * folder, then hands the measured candidate to SafeRemover and expects both ways of removal to
 * refuse it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/apps/StaticAppInventory.h"
#include "core/fs/FileSystemError.h"
#include "core/model/Json.h"
#include "core/providers/DefaultProviders.h"
#include "core/providers/browser/BrowserCacheProvider.h"
#include "core/removal/SafeRemover.h"
#include "core/scan/ScanCoordinator.h"
#include "core/scan/ScanResults.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"
#include "support/Thrown.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

constexpr std::int32_t chromePID = 4242;
// Written into profile files and later searched for in each encoded candidate, so the text must
// not occur in a path or name of the fixture.
const std::string loginSecret = "login-secret-7f3a";

// A fixture home with a Chromium browser of several numbered profiles, an Electron tool, the
// flat application, an updater download cache and an on-device model.
struct FixtureHome {
    testing::FixtureTree tree;

    // The contents decide which Chrome profiles get a data row: Default has Cookies and Login
    // Data, Profile 1 has History, and Profile 2 has a cache but no profile data.
    FixtureHome() {
        const std::string chrome = "home/Library/Application Support/Google/Chrome/";
        tree.file(chrome + "Default/Cache/data_0", 4000);
        tree.file(chrome + "Default/Code Cache/js/index", 3000);
        tree.fifo(chrome + "Default/Cookies");  // opening it for reading would block
        tree.file(chrome + "Default/Login Data", loginSecret);
        tree.file(chrome + "Profile 1/GPUCache/data_1", 2000);
        tree.file(chrome + "Profile 1/History", loginSecret);
        tree.file(chrome + "Profile 2/Cache/data_2", 1000);
        tree.file(chrome + "component_crx_cache/abc.crx", 5000);
        tree.file(chrome + "OptGuideOnDeviceModel/weights.bin", 9000);
        tree.file("home/Library/Caches/Google/Chrome/Default/Cache/data_3", 1500);
        // Lies beside the profile cache under Caches and must not appear in the results: with
        // Default/Cache found, neither this file nor the folder around it is proposed.
        tree.file("home/Library/Caches/Google/Chrome/Default/stray", 10);
        tree.file("home/Library/Caches/Microsoft Edge/blob", 700);
        tree.file("home/Library/Application Support/Code/CachedData/abc/x.code", 600);
        tree.file("home/Library/Application Support/Code/User/settings.json", 60);
        tree.file("home/Library/Caches/com.microsoft.VSCode/update.zip", 800);
        tree.file("home/Library/Caches/HitPawFotorPea/thumb.jpg", 900);
        tree.file("home/Library/Caches/Aside/blob", 100);
        tree.file("home/Library/Application Support/Aside/AsideUpdater/crx_cache/pkg.crx", 1100);
    }

    std::string home() const { return tree.path("home").string(); }
    std::string support(const std::string& rest) const { return home() + "/Library/Application Support/" + rest; }
    std::string caches(const std::string& rest) const { return home() + "/Library/Caches/" + rest; }

    ScanContext context() const {
        // The browser process is passed in as data, so the running-browser restriction can be
        // tested without Chrome being started.
        ScanContextFields fields =
            testing::contextFields(home(), {},
                                   {testing::process(chromePID, "Google Chrome",
                                                     "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome")});
        // Edge and Aside have folders in the fixture but are left out here on purpose of contrast:
        // the test expects Edge's cache not to be recommended, while those of VS Code and HitPaw
        // FotorPea are.
        fields.apps = std::make_shared<StaticAppInventory>(std::vector<InstalledApp>{
            {"com.google.Chrome", "Google Chrome", "131.0", std::nullopt, "/Applications/Google Chrome.app"},
            {"com.microsoft.VSCode", "Visual Studio Code", "1.95.3", std::nullopt,
             "/Applications/Visual Studio Code.app"},
            {"com.hitpaw.fotorpea", "HitPaw FotorPea", "2.1", std::nullopt, "/Applications/HitPaw FotorPea.app"},
        });
        return ScanContext(std::move(fields));
    }
};

struct ScanOutcome {
    ScanResults results;
    std::vector<std::string> order;  // this source's candidate locations as they were emitted
};

// The registry's sources through the real coordinator, factory, measurer and protection engine.
ScanOutcome scanThroughTheCoordinator(const ScanContext& context) {
    ScanOutcome outcome;
    auto coordinator = std::make_shared<ScanCoordinator>(ProviderRegistry::defaultProviders(), 2);
    // The scan has to be opened in the results before events arrive, because each apply call
    // passes this generation along.
    const auto generation = outcome.results.beginScan();
    auto stream = coordinator->start(context);
    while (auto event = stream->next()) {
        const auto* found = std::get_if<ScanEvent::Candidate>(&event->value);
        // The other registered sources send their candidates through the same stream. Keeping just
        // this source's locations makes the order comparable to a fixed list, while all events
        // still go into the results.
        if (found && found->candidate.providerID == ProviderID("browserCaches")) {
            outcome.order.push_back(found->candidate.location);
        }
        outcome.results.apply(*event, generation);
    }
    coordinator->waitUntilFinished();
    return outcome;
}

// Throws when the path has no candidate, so a missing row ends the test at the lookup. The
// reference points into `results`, which must outlive it.
const Candidate& at(const ScanResults& results, const std::string& path) {
    return results.candidates.at(CandidateID{"path:" + path});
}

TEST(BrowserCacheScanTest, AFixtureHomeThroughTheRegisteredSource) {
    const FixtureHome home;
    const ScanContext context = home.context();
    // Cookies is a named pipe, and opening one for reading waits until a writer comes. A scan that
    // opened it would hang, so the helper watches that path and gives back no result instead,
    // which the next assertion reports.
    const auto scanned = testing::resultUnlessBlockedOn<ScanOutcome>(
        home.support("Google/Chrome/Default/Cookies"), [&] { return scanThroughTheCoordinator(context); });
    ASSERT_TRUE(scanned.has_value()) << "something opened a file inside a browser profile";
    const ScanResults& results = scanned->results;

    ASSERT_TRUE(results.summary.has_value());
    EXPECT_TRUE(results.summary->failures.empty());
    // Applications follow table order. Within Chrome each profile's caches precede its data row,
    // then come the top-level folder, the model and what lies under Caches; Aside's updater cache
    // likewise comes after its Caches folder.
    const std::vector<std::string> expected{
        home.support("Google/Chrome/Default/Cache"),
        home.support("Google/Chrome/Default/Code Cache"),
        home.support("Google/Chrome/Default"),
        home.support("Google/Chrome/Profile 1/GPUCache"),
        home.support("Google/Chrome/Profile 1"),
        home.support("Google/Chrome/Profile 2/Cache"),
        home.support("Google/Chrome/component_crx_cache"),
        home.support("Google/Chrome/OptGuideOnDeviceModel"),
        home.caches("Google/Chrome/Default/Cache"),
        home.caches("Microsoft Edge"),
        home.caches("Aside"),
        home.support("Aside/AsideUpdater/crx_cache"),
        home.support("Code/CachedData"),
        home.support("Code/User"),
        home.caches("com.microsoft.VSCode"),
        home.caches("HitPawFotorPea"),
    };
    EXPECT_EQ(scanned->order, expected);
    const auto browserCount =
        std::count_if(results.candidates.begin(), results.candidates.end(),
                      [](const auto& entry) { return entry.second.providerID == ProviderID("browserCaches"); });
    // The results are keyed by path, so an equal count shows that no emitted candidate was dropped
    // or merged with another on the way in.
    EXPECT_EQ(browserCount, static_cast<std::ptrdiff_t>(expected.size()));

    // A cache of the running browser: restricted by its owner, so not recommended.
    const Candidate& pageCache = at(results, home.support("Google/Chrome/Default/Cache"));
    EXPECT_EQ(pageCache.name.english, "Page cache (Default profile)");
    EXPECT_EQ(pageCache.group, "Google Chrome");
    EXPECT_EQ(pageCache.size.fileCount, 1);
    // Stops the test here if the list is empty, since front() below needs an element.
    ASSERT_EQ(pageCache.restrictions().size(), 1u);
    const auto* running = std::get_if<Restriction::RunningProcess>(&pageCache.restrictions().front().value);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->name, "Google Chrome");
    EXPECT_EQ(running->pid, chromePID);
    EXPECT_EQ(running->action.english, "Quit Google Chrome before removal (you will be asked).");
    EXPECT_FALSE(pageCache.isRecommended);

    // Profile data rows: listed and measured, never selectable.
    for (const std::string profile : {"Default", "Profile 1"}) {
        const Candidate& row = at(results, home.support("Google/Chrome/" + profile));
        EXPECT_EQ(row.itemClass, ItemClass::protected_) << profile;
        EXPECT_TRUE(row.availableMethods.empty()) << profile;
        EXPECT_TRUE(row.restrictions().empty()) << profile;
        EXPECT_FALSE(results.isSelectable(row)) << profile;
        EXPECT_EQ(row.evidence.front().ruleID, RuleID("A6")) << profile;
    }
    // Profile 2 contributed its cache to the list above, but without profile data it must not get
    // a protected row.
    EXPECT_FALSE(results.candidates.contains(CandidateID{"path:" + home.support("Google/Chrome/Profile 2")}));

    const Candidate& model = at(results, home.support("Google/Chrome/OptGuideOnDeviceModel"));
    EXPECT_EQ(model.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(model.priority, Priority::checkDependencies);
    EXPECT_FALSE(model.isRecommended);

    // The found mark: the profile cache under Caches, not its folder whole; a folder without
    // profile caches is taken whole.
    EXPECT_FALSE(results.candidates.contains(CandidateID{"path:" + home.caches("Google/Chrome")}));
    const Candidate& edge = at(results, home.caches("Microsoft Edge"));
    EXPECT_EQ(edge.name.english, "Cache folder (Microsoft Edge)");
    EXPECT_EQ(edge.evidence[1].confidence, Confidence::medium);  // not installed here
    EXPECT_FALSE(edge.isRecommended);

    const Candidate& codeProfile = at(results, home.support("Code/User"));
    EXPECT_EQ(codeProfile.name.english, "Settings, extensions and workspace state");
    EXPECT_FALSE(results.isSelectable(codeProfile));

    // Installed, not running, fully inspected: recommended.
    EXPECT_TRUE(at(results, home.support("Code/CachedData")).isRecommended);
    EXPECT_TRUE(at(results, home.caches("HitPawFotorPea")).isRecommended);
    EXPECT_TRUE(results.isSelectable(at(results, home.caches("HitPawFotorPea"))));
    EXPECT_EQ(at(results, home.support("Aside/AsideUpdater/crx_cache")).name.english, "Updater download cache");

    // Names and identities only: nothing of a profile file's content reaches a candidate.
    for (const auto& [id, candidate] : results.candidates) {
        // Searching the encoded text of the whole candidate covers its messages and evidence as
        // well as its name and location, and the loop takes in candidates from the other sources
        // too.
        EXPECT_EQ(json::Encoder::shared().text(candidate).find(loginSecret), std::string::npos) << id.rawValue;
    }
}

// The link sits in the middle of the path, at Caches/Google, so the cache folder at the end is a
// real folder. Scanning follows the link and measures the file behind it; removal checks the
// folders on the way and stops at the link.
TEST(BrowserCacheScanTest, ACacheReachedThroughALinkedFolderIsMeasuredAndRemovalRefusesIt) {
    testing::FixtureTree tree;
    tree.file("elsewhere/Google/Chrome/Default/Cache/data_0", 2500);
    tree.folder("home/Library/Caches");
    tree.symlink("home/Library/Caches/Google", tree.path("elsewhere/Google"));
    const std::string home = tree.path("home").string();
    const ScanContext context = testing::makeContext(home);

    std::vector<Candidate> found;
    BrowserCacheProvider().scan(
        context, [&found](ScanEvent event) { found.push_back(std::get<ScanEvent::Candidate>(event.value).candidate); });
    ASSERT_EQ(found.size(), 1u);
    const Candidate& cache = found.front();
    const std::string path = home + "/Library/Caches/Google/Chrome/Default/Cache";
    EXPECT_EQ(cache.location, path);
    EXPECT_EQ(cache.size.basis, SizeBasis::measured);
    EXPECT_EQ(cache.size.fileCount, 1);
    EXPECT_EQ(cache.size.logical, ByteCount{2500});

    // Measured through the same path just before removal, so the manifest describes what is really
    // there and the refusal has to come from the link.
    const auto manifest =
        context.measurer.measure(path, MeasureOptions::standard(), context.control.get(), nullptr, {}, true).manifest;
    // The error names the linked folder, not the cache path that was passed in, which shows that
    // the parent folders are examined and not just the last component.
    EXPECT_EQ(testing::thrown<FileSystemError>(
                  [&] { SafeRemover::removePermanently(path, *cache.identity, manifest, home); }),
              FileSystemError::isSymlink(home + "/Library/Caches/Google"));
    // Moving to the trash takes no manifest, yet must refuse at the same folder as permanent
    // removal does.
    EXPECT_EQ(testing::thrown<FileSystemError>([&] {
                  SafeRemover::moveToTrash(path, *cache.identity, home, TrashOwner{home, ::getuid()});
              }),
              FileSystemError::isSymlink(home + "/Library/Caches/Google"));
    // Checked through the real location, so it shows that neither refused attempt had already
    // deleted or moved the file behind the link.
    EXPECT_TRUE(testing::present(tree.path("elsewhere/Google/Chrome/Default/Cache/data_0")));
}

}  // namespace
}  // namespace qm
