/*
 * Scans small fixture homes with BrowserCacheProvider and checks which paths it asks the candidate
 * factory for, in which order, and what it then emits. Apart from the first and last tests, each
 * lays out files in a ProviderRun, scans, and reads back the recorded requests, the emitted
 * locations or the number of inventory questions. Requests and emissions are kept apart because a
 * path can be asked for and still yield no candidate. The last test passes no recording factory,
 * so that measuring decides what a profile row says.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/fs/FileIdentityReading.h"
#include "core/providers/browser/BrowserCacheProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using PathDescription = CandidateFactory::PathDescription;
using Strings = std::vector<std::string>;

// Watches the provider's requests in place of the candidate factory: it answers a candidate for
// every file or folder there is (none for a link), and throws on the request numbered `failAt`
// (counted from 1).
struct FactoryWatch {
    std::vector<PathDescription> requests;
    // Zero never matches: a request is recorded before its number is compared, so the size is at
    // least 1 by then.
    std::size_t failAt = 0;

    // The closure keeps a pointer to this object, so the watch must stay alive and in place while
    // a provider made from it scans.
    BrowserAppScan::MakeCandidate maker() {
        return [this](const PathDescription& description, const ScanContext& context) -> std::optional<Candidate> {
            // Recorded first so that size() is this request's number: with failAt = 3 two requests
            // are answered, and the third is stored and then throws.
            requests.push_back(description);
            if (requests.size() == failAt) throw std::runtime_error("factory failed");
            // The lookup doesn't follow a link at the end of the path, so even a dangling one is
            // found here and then turned away by its type.
            const auto identity = lstatIdentityIfPresent(context.expand(description.path));
            if (!identity || identity->fileType == FileType::symlink) return std::nullopt;
            return testing::candidate(description.provider, description.path);
        };
    }
    // `from` skips requests a test has already accounted for; at or past the end it gives an empty
    // list.
    Strings paths(std::size_t from = 0) const {
        Strings result;
        for (std::size_t index = from; index < requests.size(); ++index) result.push_back(requests[index].path);
        return result;
    }
};

// An app inventory that counts its questions.
class CountingInventory final : public AppInventorying {
public:
    mutable int questions = 0;
    std::optional<InstalledApp> appWithBundleID(std::string_view) const override { return count(); }
    std::optional<InstalledApp> appNamed(std::string_view) const override { return count(); }
    std::optional<InstalledApp> bundleInfo(std::string_view) const override { return count(); }

private:
    std::optional<InstalledApp> count() const {
        ++questions;
        return std::nullopt;
    }
};

// Both the factory closure and the emit closure point into this object, and nothing is reset
// between scans, so each test makes its own and scans once.
struct ProviderRun {
    testing::FixtureTree tree;
    FactoryWatch factory;
    std::shared_ptr<CountingInventory> inventory = std::make_shared<CountingInventory>();
    Strings emitted;

    std::string home() const { return tree.path("home").string(); }
    std::string support(const std::string& rest) const { return home() + "/Library/Application Support/" + rest; }
    std::string caches(const std::string& rest) const { return home() + "/Library/Caches/" + rest; }

    ScanContext context() {
        tree.folder("home");
        ScanContextFields fields = testing::contextFields(home());
        fields.apps = inventory;
        return ScanContext(std::move(fields));
    }
    // Takes a ready context for tests that must act between building it and scanning, such as
    // cancelling it or locking a folder.
    void scan(const ScanContext& context) {
        BrowserCacheProvider(factory.maker()).scan(context, [this](ScanEvent event) {
            // std::get throws on another kind of event, so a provider that emitted anything but
            // candidates would fail the test.
            emitted.push_back(std::get<ScanEvent::Candidate>(event.value).candidate.location);
        });
    }
    void scan() { scan(context()); }
};

TEST(BrowserCacheProviderTest, DescriptorIsTheRegistrysEntry) {
    const BrowserCacheProvider provider;
    EXPECT_EQ(provider.descriptor(), ProviderRegistry::descriptor("browserCaches"));
    EXPECT_EQ(provider.descriptor().rulesSection, "A");
    EXPECT_EQ(provider.descriptor().requiredPermission, Permission::none);
}

// An updater folder alone doesn't make Comet present. The same folder is emitted in
// ChromiumCachesFolderProfilesOrTheFolderWhole, where a Comet folder under Caches has established
// presence first.
TEST(BrowserCacheProviderTest, AHomeWithoutKnownFoldersAsksNothing) {
    ProviderRun run;
    run.tree.folder("home/Library/Application Support/Perplexity/CometUpdater/crx_cache");
    run.tree.file("home/Library/Application Support/Perplexity/CometUpdater/crx_cache/update.crx", 10);
    run.scan();
    EXPECT_TRUE(run.factory.requests.empty());
    EXPECT_TRUE(run.emitted.empty());
    EXPECT_EQ(run.inventory->questions, 0);
}

TEST(BrowserCacheProviderTest, ACancelledScanThrowsBeforeTheFirstApplication) {
    ProviderRun run;
    run.tree.folder("home/Library/Application Support/Google/Chrome/Default/Cache");
    const ScanContext context = run.context();
    context.control->cancel();
    testing::thrown<CancellationError>([&] { run.scan(context); });
    EXPECT_TRUE(run.factory.requests.empty());
    EXPECT_EQ(run.inventory->questions, 0);
}

TEST(BrowserCacheProviderTest, PresenceThroughACachesEntryRunsTheSupportPhasesAgainstNothing) {
    ProviderRun run;
    run.tree.file("home/Library/Caches/Google/Chrome/blob", 10);
    run.scan();
    EXPECT_EQ(run.inventory->questions, 1);
    // Three fixed profiles of eight cache folders, nine top-level folders, no model (it is not
    // there), then the cache folder whole since it holds no profile cache.
    ASSERT_EQ(run.factory.requests.size(), 3u * 8 + 9 + 1);
    // Each profile's eight caches come together: 0 to 7 are Default, 8 to 15 Guest Profile, 16 to
    // 23 System Profile. Indices 23 and 24 therefore check the step from the last profile to the
    // top-level folders, which end at 32.
    EXPECT_EQ(run.factory.requests[0].path, run.support("Google/Chrome/Default/Cache"));
    EXPECT_EQ(run.factory.requests[8].path, run.support("Google/Chrome/Guest Profile/Cache"));
    EXPECT_EQ(run.factory.requests[23].path, run.support("Google/Chrome/System Profile/GraphiteDawnCache"));
    EXPECT_EQ(run.factory.requests[24].path, run.support("Google/Chrome/GraphiteDawnCache"));
    EXPECT_EQ(run.factory.requests[33].path, run.caches("Google/Chrome"));
    EXPECT_EQ(run.factory.requests[33].name.english, "Cache folder (Google/Chrome)");
    EXPECT_EQ(run.emitted, Strings{run.caches("Google/Chrome")});
}

TEST(BrowserCacheProviderTest, AFolderBelowOneWithoutSearchPermissionIsAbsent) {
    ProviderRun run;
    run.tree.file("home/Library/Caches/Google/Chrome/blob", 10);
    const ScanContext context = run.context();
    run.tree.chmod("home/Library/Caches/Google", 0);
    // Root isn't held back by mode bits, so the scan has to run without privileges. The closure
    // hands the request count back as text in the outcome instead of the test reading run.factory
    // afterwards.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        run.scan(context);
        return std::to_string(run.factory.requests.size());
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "0");
}

// The link's target doesn't exist, so presence is decided by the entry itself. The ten cache paths
// are asked for without a check, while "User" is asked for just when it is found, hence no
// eleventh request.
TEST(BrowserCacheProviderTest, ALinkAtTheSupportFolderMakesTheApplicationPresent) {
    ProviderRun run;
    run.tree.symlink("home/Library/Application Support/Code", "nowhere");
    run.scan();
    // Ten Electron cache folders, no "User" row; nothing under Caches.
    EXPECT_EQ(run.factory.requests.size(), 10u);
    EXPECT_EQ(run.factory.requests.front().path, run.support("Code/Cache"));
    EXPECT_EQ(run.factory.requests.back().path, run.support("Code/CachedProfilesData"));
    EXPECT_EQ(run.inventory->questions, 1);
}

// Listed profiles come after the fixed ones in text order, not by number, so Profile 10 precedes
// Profile 2. A data row follows a profile's caches when a marker such as Cookies or Network is in
// it; Profile 2 holds caches alone and gets no row.
TEST(BrowserCacheProviderTest, ChromiumProfilesInOrderWithTheirDataRowsAfterTheirCaches) {
    ProviderRun run;
    const std::string chrome = "home/Library/Application Support/Google/Chrome/";
    for (const std::string profile : {"Default", "Profile 2", "Profile 10"}) {
        run.tree.file(chrome + profile + "/Cache/data", 10);
        run.tree.file(chrome + profile + "/GPUCache/data", 10);
    }
    run.tree.file(chrome + "Default/Cookies", 10);
    run.tree.symlink(chrome + "Profile 10/Network", "gone");  // the last marker, a dangling link
    run.tree.file(chrome + "Profile 4", 1);                   // a file: listed, yields nothing
    run.tree.file(chrome + "ShaderCache/data", 10);
    run.tree.file(chrome + "OptGuideOnDeviceModel/weights.bin", 10);
    run.scan();
    const std::string base = run.support("Google/Chrome/");
    EXPECT_EQ(run.emitted,
              (Strings{base + "Default/Cache", base + "Default/GPUCache", base + "Default", base + "Profile 10/Cache",
                       base + "Profile 10/GPUCache", base + "Profile 10", base + "Profile 2/Cache",
                       base + "Profile 2/GPUCache", base + "ShaderCache", base + "OptGuideOnDeviceModel"}));
    // Default, Guest, System, Profile 10, Profile 2 and Profile 4, eight each, two rows, nine
    // top-level folders and the model.
    EXPECT_EQ(run.factory.requests.size(), 6u * 8 + 2 + 9 + 1);
}

// Comet holds profile caches, so these are proposed one by one and the folder itself isn't;
// ai.perplexity.CometUpdater holds none and is taken whole. Profile 1/GPUCache exists but is
// missing from the expected requests, so existence alone doesn't get a folder proposed here.
TEST(BrowserCacheProviderTest, ChromiumCachesFolderProfilesOrTheFolderWhole) {
    ProviderRun run;
    run.tree.file("home/Library/Caches/Comet/Default/Cache/data", 10);
    run.tree.file("home/Library/Caches/Comet/Default/Code Cache/data", 10);
    run.tree.file("home/Library/Caches/Comet/Profile 1/Cache/data", 10);
    run.tree.folder("home/Library/Caches/Comet/Profile 1/GPUCache");
    run.tree.file("home/Library/Caches/ai.perplexity.CometUpdater/update.zip", 10);
    run.tree.file("home/Library/Application Support/Perplexity/CometUpdater/crx_cache/a.crx", 10);
    run.scan();
    const Strings expected{run.caches("Comet/Default/Cache"), run.caches("Comet/Default/Code Cache"),
                           run.caches("Comet/Profile 1/Cache"), run.caches("ai.perplexity.CometUpdater"),
                           run.support("Perplexity/CometUpdater/crx_cache")};
    EXPECT_EQ(run.emitted, expected);
    // After the support phases (3 x 8 profile caches, 9 top-level folders) only what exists
    // reaches the factory: the profile caches, the second folder whole, the updater cache.
    EXPECT_EQ(run.factory.paths(33), expected);
}

// Finding the link is enough to rule out Caches/Arc as a whole, so the one request after the first
// 33 is for the link, and nothing is emitted although the folder also holds a file.
TEST(BrowserCacheProviderTest, AnExistingProfileCacheKeepsTheFolderFromBeingProposedWhole) {
    ProviderRun run;
    // A "Cache" that is a dangling link passes the test; the factory gives nothing for it.
    run.tree.symlink("home/Library/Caches/Arc/Default/Cache", "gone");
    run.tree.file("home/Library/Caches/Arc/other", 10);
    run.scan();
    EXPECT_TRUE(run.emitted.empty());
    EXPECT_EQ(run.factory.paths(33), Strings{run.caches("Arc/Default/Cache")});
}

TEST(BrowserCacheProviderTest, ElectronCachesTheToolProfileThenTheCachesFolders) {
    ProviderRun run;
    run.tree.file("home/Library/Application Support/Antigravity/Code Cache/js/a", 10);
    run.tree.file("home/Library/Application Support/Antigravity/CachedProfilesData/b", 10);
    run.tree.file("home/Library/Application Support/Antigravity/User/settings.json", 10);
    run.tree.folder("home/Library/Caches/com.google.antigravity");
    run.tree.symlink("home/Library/Caches/antigravity-updater", "gone");
    run.scan();
    EXPECT_EQ(run.emitted,
              (Strings{run.support("Antigravity/Code Cache"), run.support("Antigravity/CachedProfilesData"),
                       run.support("Antigravity/User"), run.caches("com.google.antigravity")}));
    // The ten cache folders fill requests 0 to 9 whether they exist or not, so index 10 is the
    // User row. The dangling updater link passes the presence test and is requested, but yields no
    // candidate.
    EXPECT_EQ(run.factory.paths(10), (Strings{run.support("Antigravity/User"), run.caches("com.google.antigravity"),
                                              run.caches("antigravity-updater")}));
}

TEST(BrowserCacheProviderTest, TheFlatApplicationIsOneCacheFolder) {
    ProviderRun run;
    run.tree.file("home/Library/Caches/HitPawFotorPea/thumb", 10);
    run.scan();
    // Unlike the Chromium and Electron kinds, this application asks for no support paths, so its
    // Caches folder is the single request.
    ASSERT_EQ(run.factory.requests.size(), 1u);
    EXPECT_EQ(run.factory.requests.front().name.english, "Cache folder (HitPawFotorPea)");
    EXPECT_EQ(run.factory.requests.front().group, "HitPaw FotorPea");
    EXPECT_EQ(run.emitted, Strings{run.caches("HitPawFotorPea")});
}

TEST(BrowserCacheProviderTest, UpdaterCachesComeLastInTableOrder) {
    ProviderRun run;
    run.tree.file("home/Library/Caches/Aside/x", 10);
    run.tree.file("home/Library/Application Support/Aside/aside_component_crx_cache/a", 10);
    run.tree.file("home/Library/Application Support/Aside/AsideUpdater/crx_cache/b", 10);
    run.scan();
    // Counting from the end keeps the check independent of how many requests the earlier phases
    // make. With fewer than two requests the unsigned subtraction wraps to a huge start, paths()
    // returns an empty list and the comparison fails.
    EXPECT_EQ(run.factory.paths(run.factory.requests.size() - 2),
              (Strings{run.support("Aside/AsideUpdater/crx_cache"), run.support("Aside/aside_component_crx_cache")}));
    EXPECT_EQ(run.emitted, (Strings{run.caches("Aside"), run.support("Aside/AsideUpdater/crx_cache"),
                                    run.support("Aside/aside_component_crx_cache")}));
}

TEST(BrowserCacheProviderTest, AFactoryErrorEndsTheWholeScan) {
    ProviderRun run;
    run.tree.file("home/Library/Application Support/Google/Chrome/Default/Cache/a", 10);
    run.tree.file("home/Library/Application Support/Google/Chrome/Default/Code Cache/b", 10);
    run.tree.file("home/Library/Application Support/Chromium/Default/Cache/c", 10);
    // Requests 1 and 2 are Default/Cache and Default/Code Cache, both emitted; the third throws.
    // Had the provider caught the error and moved on, Chromium's paths would raise the request
    // count above 3.
    run.factory.failAt = 3;
    const auto error = testing::thrown<std::runtime_error>([&] { run.scan(); });
    EXPECT_STREQ(error.what(), "factory failed");
    EXPECT_EQ(run.factory.requests.size(), 3u);
    EXPECT_EQ(run.emitted,
              (Strings{run.support("Google/Chrome/Default/Cache"), run.support("Google/Chrome/Default/Code Cache")}));
}

TEST(BrowserCacheProviderTest, ApplicationsInTableOrder) {
    ProviderRun run;
    // The files are created in the reverse of the expected order, which isn't alphabetical either
    // (Google/Chrome before Chromium), so neither creation order nor a sort by path would pass.
    run.tree.file("home/Library/Caches/HitPawFotorPea/a", 10);
    run.tree.file("home/Library/Caches/com.hnc.Discord/a", 10);
    run.tree.file("home/Library/Caches/Chromium/a", 10);
    run.tree.file("home/Library/Caches/Google/Chrome/a", 10);
    run.scan();
    EXPECT_EQ(run.emitted, (Strings{run.caches("Google/Chrome"), run.caches("Chromium"), run.caches("com.hnc.Discord"),
                                    run.caches("HitPawFotorPea")}));
    EXPECT_EQ(run.inventory->questions, 4);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The profile data row is measured two levels deep; data below that makes its size a lower
// bound, and the row says so.
TEST(BrowserCacheProviderTest, AProfileRowWithDataDeeperDownSaysItsSizeIsALowerBound) {
    testing::FixtureTree tree;
    const std::string chrome = "home/Library/Application Support/Google/Chrome/";
    tree.file(chrome + "Default/Cookies", 10);
    tree.file(chrome + "Profile 1/Cookies", 10);
    // Counting IndexedDB as level 1, this log lies at level 5, past the two that are measured,
    // while Default's Cookies is at level 1.
    tree.file(chrome + "Profile 1/IndexedDB/a/b/c/000003.log", 4096);
    testing::ProviderEvents events;
    // No recording factory is passed: the uncertainty comes from measuring, which FactoryWatch
    // doesn't do.
    BrowserCacheProvider().scan(testing::makeContext(tree.path("home").string()), events.emit());
    const std::string support = tree.path(chrome).string();
    const Strings deeper{"A lower bound: part of it could not be measured."};
    Strings shallow;
    for (const auto& message : events.at(support + "Default").uncertainty()) shallow.push_back(message.english);
    Strings deep;
    for (const auto& message : events.at(support + "Profile 1").uncertainty()) deep.push_back(message.english);
    EXPECT_EQ(shallow, Strings{});
    EXPECT_EQ(deep, deeper);
}

}  // namespace
}  // namespace qm
