#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "app/model/AppModel.h"
#include "app/model/LanguageFile.h"
#include "app/model/Localizer.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// The language file's writes as the model makes them: each is recorded with whether it ran on
// the GUI thread, and a write of the held choice waits until the test lets it go (off the GUI
// thread only, so a write made there fails the test instead of hanging it).
struct HeldLanguageSaves {
    struct Write {
        LanguageChoice choice;
        bool onGuiThread;
    };

    std::mutex mutex;
    std::vector<Write> writes;
    std::optional<LanguageChoice> held;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag releasing;
    std::atomic<bool> entered{false};
    bool failing = false;

    std::function<void(const std::string&, LanguageChoice)> function() {
        return [this](const std::string&, LanguageChoice choice) {
            const bool onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            bool wait = false;
            {
                const std::lock_guard lock(mutex);
                writes.push_back({choice, onGuiThread});
                wait = !onGuiThread && held == choice;
                if (wait) held.reset();
            }
            if (wait) {
                entered = true;
                released.wait();
            }
            if (failing) throw FileSystemError::accessDenied("language.json");
        };
    }
    std::vector<Write> recorded() {
        const std::lock_guard lock(mutex);
        return writes;
    }
    void letGo() {
        std::call_once(releasing, [this] { release.set_value(); });
    }
    bool anyOnGuiThread() {
        const std::lock_guard lock(mutex);
        return std::any_of(writes.begin(), writes.end(), [](const Write& write) { return write.onGuiThread; });
    }
};

struct LanguageModel {
    HeldLanguageSaves saves;
    testing::FixtureModel fixture{nullptr,
                                  [this](Dependencies& services) { services.saveLanguage = saves.function(); }};
    AppModel& model = *fixture.model;
    int done = 0;

    // A held write goes on before the model waits for its workers, also after a failed check.
    ~LanguageModel() { saves.letGo(); }

    void choose(LanguageChoice choice) {
        model.chooseLanguage(choice, [this] { ++done; });
    }
    bool settles(int count) {
        return QTest::qWaitFor([&] { return done == count; }, 30'000);
    }
};

TEST(AppModelLanguage, TheChoiceSwitchesAtOnceAndItsFileIsWrittenOnAWorker) {
    LanguageModel language;
    language.saves.held = LanguageChoice::korean;
    language.choose(LanguageChoice::korean);
    // Back on the GUI thread while the write still waits: the screens already speak Korean.
    EXPECT_EQ(language.model.localizer().choice(), LanguageChoice::korean);
    ASSERT_FALSE(language.saves.anyOnGuiThread());
    ASSERT_TRUE(QTest::qWaitFor([&] { return language.saves.entered.load(); }, 30'000));
    EXPECT_EQ(language.done, 0);

    // A newer choice made meanwhile is the one the file ends with.
    language.choose(LanguageChoice::english);
    language.saves.letGo();
    ASSERT_TRUE(language.settles(2));
    EXPECT_FALSE(language.saves.anyOnGuiThread());
    const auto writes = language.saves.recorded();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().choice, LanguageChoice::english);
    EXPECT_EQ(language.model.alert(), std::nullopt);
}

TEST(AppModelLanguage, AFailedSaveIsToldAndTheNewChoiceStays) {
    LanguageModel language;
    language.saves.failing = true;
    language.choose(LanguageChoice::korean);
    ASSERT_TRUE(language.settles(1));
    EXPECT_EQ(language.model.localizer().choice(), LanguageChoice::korean);
    EXPECT_EQ(
        language.model.alert(),
        L::alert::settingsSaveFailed(LocalizedMessage::describing(FileSystemError::accessDenied("language.json"))));
}

TEST(AppModelLanguage, TheRealFileHoldsTheChoiceForTheNextStart) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    bool done = false;
    model.chooseLanguage(LanguageChoice::korean, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30'000));
    const std::string path = model.services().dataFolder + "/" + std::string(LanguageFile::fileName);
    EXPECT_EQ(testing::contentsOf(path), R"({"language":"ko"})");
}

}  // namespace
}  // namespace qm
