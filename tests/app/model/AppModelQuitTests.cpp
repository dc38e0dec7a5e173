/*
 * Checks that saves queued for the shared workers survive quitting while queued reads do not. The
 * test fills the whole pool so that later requests stay waiting, drops the waiting reads, frees
 * the pool and waits for it to finish. It then looks at what was written, and last at the
 * callbacks, which need the event loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include <QTest>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/SettingsStore.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// Every worker busy until the test lets them go: whatever is queued meanwhile waits for a worker,
// as it does behind a scan and slow reads when the user quits.
class BusyWorkers {
public:
    BusyWorkers() {
        const int count = WorkerFlow::workers().maxThreadCount();
        for (int i = 0; i < count; ++i) {
            WorkerFlow::workers().start([this] {
                ++started_;
                going_.wait();
            });
        }
    }
    ~BusyWorkers() { release(); }
    // Has to be true before the test queues its work; until then a free worker could take a
    // request at once and nothing would be left waiting.
    bool allStarted() const {
        return QTest::qWaitFor([this] { return started_ == WorkerFlow::workers().maxThreadCount(); }, 30'000);
    }
    void release() {
        // A promise accepts a value only once and throws on a second attempt; the test releases by
        // hand and the destructor does so again.
        std::call_once(releasing_, [this] { go_.set_value(); });
    }

private:
    std::atomic<int> started_{0};
    std::promise<void> go_;
    // Must stay below `go_`, which its initialiser uses. Being shared, it lets one set_value free
    // all the blocked workers.
    std::shared_future<void> going_ = go_.get_future().share();
    std::once_flag releasing_;
};

TEST(AppModelQuit, SavesStillWaitingForAWorkerAreWrittenWhileReadsAreDropped) {
    // The lock and the value come before the fixture because its save service refers to them, and
    // that service runs on a worker.
    std::mutex languageLock;
    std::optional<LanguageChoice> languageWritten;
    testing::FixtureModel fixture{nullptr, [&](Dependencies& services) {
                                      services.saveLanguage = [&](const std::string&, LanguageChoice choice) {
                                          const std::lock_guard lock(languageLock);
                                          languageWritten = choice;
                                      };
                                  }};
    AppModel& model = *fixture.model;
    const bool autoScan = model.settings().autoScanOnLaunch;
    const std::string kept = model.realHomeDirectory() + "/Music";

    BusyWorkers busy;
    ASSERT_TRUE(busy.allStarted());
    int saved = 0;
    model.chooseLanguage(LanguageChoice::korean, [&saved] { ++saved; });
    // Flips the current value, so the check holds whatever the default is. It takes no callback,
    // which is why `saved` ends at 2 and not 3.
    model.changeSettings([autoScan](AppSettings& settings) { settings.autoScanOnLaunch = !autoScan; });
    model.addAlwaysKeep(kept, std::nullopt, [&saved] { ++saved; });
    std::atomic<bool> readRan{false};
    QObject guard;
    WorkerFlow::run(
        &guard, [&readRan] { readRan = true; }, [](WorkOutcome<void>) {});

    // What quitting does once the windows are hidden.
    WorkerFlow::dropWaitingReads();
    // Only after the drop, or a freed worker could start the read before it is discarded.
    busy.release();
    ASSERT_TRUE(WorkerFlow::workers().waitForDone(30'000));

    EXPECT_FALSE(readRan.load()) << "a read still waiting is dropped";
    {
        const std::lock_guard lock(languageLock);
        EXPECT_EQ(languageWritten, LanguageChoice::korean);
    }
    EXPECT_EQ(model.settingsStore()->settings().autoScanOnLaunch, !autoScan);
    // The list as the next start reads it.
    const ExclusionStore nextStart(std::filesystem::path(model.exclusionStore()->fileURL()).parent_path(),
                                   model.realHomeDirectory());
    // Read by a second store opened on the same folder, so the entry must have reached the disk
    // and not just the model's memory.
    ASSERT_EQ(nextStart.exclusions().size(), 1U);
    EXPECT_EQ(nextStart.exclusions()[0].path, kept);
    // waitForDone runs no event loop, so the two callbacks are waited for separately here.
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved == 2; }, 30'000));
}

}  // namespace
}  // namespace qm
