/*
 * Runs the production services on a large made-up home and checks that a scan can be paused,
 * resumed and cancelled through the model. The home is big enough that the scan is still under way
 * at each step. After the pause and again after the cancellation, the test compares snapshots of
 * the results taken some time apart, since a late event would show up as a difference.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/Localizer.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// If the scan could finish before the cancellation, the state would not end as cancelled, so
// lowering this number can break the test.
constexpr int entries = 200'000;

// A developer's home that makes music (browser, development and project caches, simulators, a
// backup, hidden tool folders, a Trash, downloads, a music library), its caches grown until the
// home holds `entries` files.
std::string makeLargeHome(testing::FixtureTree& tree) {
    const std::vector<std::string> layout = {
        "Library/Caches/Google/Chrome/Default/Cache/data_0",
        "Library/Application Support/Google/Chrome/Default/Cache/Cache_Data/f_000001",
        "Library/Caches/go-build/00/a-d",
        ".cache/uv/archive-v0/abc/module.py",
        ".npm/_cacache/index-v5/00/a",
        "Projects/site/package.json",
        "Projects/site/node_modules/left-pad/index.js",
        "Projects/tool/Cargo.toml",
        "Projects/tool/target/debug/tool",
        "Library/Developer/CoreSimulator/Devices/AAAA-1111/data/Library/a.db",
        "Library/Developer/Xcode/DerivedData/App-abc/Build/Products/a.o",
        "Library/Application Support/MobileSync/Backup/00008030-0001/Info.plist",
        ".nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin/node",
        ".gradle/caches/modules-2/a.jar",
        ".Trash/old report.txt",
        "Downloads/Installer.dmg",
        "Music/Ableton/User Library/Presets/a.adv",
        "Documents/letter.txt",
    };
    for (const std::string& file : layout) tree.file("home/" + file, 4096);
    // The rest in folders of 1,000 empty files, spread over the caches of three sources.
    const std::vector<std::string> grown = {"Library/Caches/go-build", "Projects/site/node_modules",
                                            "Library/Developer/Xcode/DerivedData/App-abc/Build"};
    // The division rounds down: with the 18 files above, (200,000 - 18) / 1000 gives 199 folders,
    // or 199,018 files in all.
    const int folders = (entries - static_cast<int>(layout.size())) / 1000;
    for (int folder = 0; folder < folders; ++folder) {
        // The remainder deals the folders out in turn, so the three caches get 67, 66 and 66 of
        // them. The running number keeps the folder names unique.
        const auto path = tree.folder("home/" + grown[folder % grown.size()] + "/f" + std::to_string(folder));
        for (int file = 0; file < 1000; ++file) {
            const std::string name = path.string() + "/" + std::to_string(file);
            // O_EXCL makes a name that already exists an error instead of silently leaving the
            // home with fewer files.
            const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (descriptor < 0) throw std::runtime_error("cannot create " + name);
            ::close(descriptor);
        }
    }
    return tree.path("home").string();
}

// Waiting this way keeps the event loop running, which the model needs in order to receive what
// the scan sends from other threads.
bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 120'000); }

// Waits until the results have not changed for a while.
void settle(AppModel& model) {
    // Compares snapshots 300 ms apart and returns at the first pair that is equal.
    for (ScanResults last = model.results();;) {
        QTest::qWait(300);
        if (model.results() == last) return;
        last = model.results();
    }
}

TEST(AppModelLongScanTest, ARealScanPausesResumesAndStopsForGoodWhenCancelled) {
    testing::FixtureTree tree;
    const std::string home = makeLargeHome(tree);
    // Declared before the model, which is given a pointer to it, so that it is destroyed after the
    // model.
    Localizer localizer(std::vector<std::string>{"en"}, std::map<std::string, StringTable>{}, std::nullopt);
    AppModel model(AppServices::production(
        std::nullopt, AppServices::Options{.home = home,
                                           .currentUser =
                                               [] {
                                                   // The ids are those of the test process, which also
                                                   // created the files, so the scanned home belongs to
                                                   // this user.
                                                   return UserIdentity{.uid = getuid(),
                                                                       .gid = getgid(),
                                                                       .userName = "tester",
                                                                       .homeDirectory = "/nonexistent"};
                                               },
                                           .passwordPrompt = {},
                                           .localizer = &localizer,
                                           .log = nullptr}));

    model.startScan();
    // No event loop turns between start and pause, so the state checked next has to change within
    // the call itself.
    model.pauseScan();
    ASSERT_EQ(model.scanState(), ModelScanState::paused);
    // Results already on their way when the pause was asked for may still arrive, so the snapshot
    // waits until they have.
    settle(model);
    const ScanResults whilePaused = model.results();
    QTest::qWait(500);
    EXPECT_EQ(model.results(), whilePaused) << "a paused scan sends nothing";
    EXPECT_EQ(model.scanState(), ModelScanState::paused);

    model.resumeScan();
    // A first change proves that the scan moved on after the pause, and cancelling right then
    // catches it in the middle.
    ASSERT_TRUE(eventually([&] { return model.results() != whilePaused; }));
    model.cancelScan();
    ASSERT_TRUE(eventually([&] { return model.scanState() != ModelScanState::scanning; }));
    // Leaving the scanning state could also mean that the scan finished, so the state itself is
    // checked.
    ASSERT_EQ(model.scanState(), ModelScanState::cancelled);
    ASSERT_TRUE(model.results().summary);
    EXPECT_TRUE(model.results().summary->wasCancelled);

    const ScanResults afterCancel = model.results();
    // The model can report the cancellation while the scan is still winding down. Waiting for its
    // end and then letting the event loop run for 500 ms gives any late event its chance to alter
    // the results.
    model.coordinator()->waitUntilFinished();
    QTest::qWait(500);
    EXPECT_EQ(model.results(), afterCancel);
    EXPECT_EQ(model.scanState(), ModelScanState::cancelled);
}

}  // namespace
}  // namespace qm
