#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/model/FolderChoosing.h"
#include "app/model/WorkerFlow.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/Workspace.h"
#include "support/ScopedEnvironment.h"

namespace qm::testing {

// The desktop as the settings screens see it, recording what they asked of it.
class RecordingLinks final : public SettingsLinks {
public:
    void revealFile(const std::string& path) override { revealed.push_back(path); }
    void openFullDiskAccessSettings() override { ++fullDiskAccessOpened; }
    void openLoginItemsSettings() override { ++loginItemsOpened; }

    std::vector<std::string> revealed;
    int fullDiskAccessOpened = 0;
    int loginItemsOpened = 0;
};

// The desktop as the history screens see it, recording the files opened and the items shown.
class RecordingWorkspace final : public Workspace {
public:
    void open(const std::string& path) override { opened.push_back(path); }
    void reveal(const std::string& path) override { revealed.push_back(path); }

    std::vector<std::string> opened;
    std::vector<std::string> revealed;
};

// Dates shown in UTC and in American English for as long as it lives, whatever the machine
// says: the environment for the C library, the defaults for the date formats.
class PinnedDates {
public:
    PinnedDates() : previousZone_(icu::TimeZone::createDefault()), previousLocale_(icu::Locale::getDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    ~PinnedDates() {
        icu::TimeZone::adoptDefault(previousZone_);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale_, status);
    }
    PinnedDates(const PinnedDates&) = delete;
    PinnedDates& operator=(const PinnedDates&) = delete;

private:
    ScopedEnvironment zone_{"TZ", "UTC"};
    ScopedEnvironment locale_{"LC_ALL", "en_US.UTF-8"};
    icu::TimeZone* previousZone_;
    icu::Locale previousLocale_;
};

// A folder panel that answers at once with the folder the test set (none: cancelled), and
// remembers the prompts it was opened with.
class FakeFolderChooser final : public FolderChoosing {
public:
    void chooseFolder(const std::string& prompt, const std::string& startFolder, Chosen chosen) override {
        prompts.push_back(prompt);
        startFolders.push_back(startFolder);
        chosen(answer);
    }

    std::optional<std::string> answer;
    std::vector<std::string> prompts;
    std::vector<std::string> startFolders;
};

// A slow disk for fakes called on workers: while it holds, each call takes the next number (from
// 0) and waits until the test releases that number, in any order the test likes. A call is held
// for `longestHold` at the most, so code that makes it on the GUI thread stalls the test's GUI
// instead of hanging it.
class HeldCalls {
public:
    HeldCalls() = default;
    HeldCalls(const HeldCalls&) = delete;
    HeldCalls& operator=(const HeldCalls&) = delete;
    static constexpr std::chrono::seconds longestHold{30};

    // In the fake, on its worker.
    void pass() {
        std::unique_lock lock(mutex_);
        if (!holding_) return;
        const int number = arrived_++;
        ++waiting_;
        changed_.wait_for(lock, longestHold, [&] { return !holding_ || released_.contains(number); });
        --waiting_;
        changed_.notify_all();
    }
    // A test that failed while calls were held lets them go before the fake goes.
    ~HeldCalls() {
        std::unique_lock lock(mutex_);
        holding_ = false;
        changed_.notify_all();
        changed_.wait(lock, [&] { return waiting_ == 0; });
    }
    void hold() {
        const std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release(int number) {
        const std::lock_guard lock(mutex_);
        released_.insert(number);
        changed_.notify_all();
    }
    // Lets every call through, now and later.
    void releaseAll() {
        const std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    // Turns the GUI thread until `count` calls have been held.
    bool awaitArrivals(int count) {
        return QTest::qWaitFor(
            [&] {
                const std::lock_guard lock(mutex_);
                return arrived_ >= count;
            },
            30'000);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    int arrived_ = 0;
    int waiting_ = 0;
    std::set<int> released_;
};

// The button of an open question with the given text.
inline QPushButton* buttonOf(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) return static_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Lets every save, store call and disk check started finish and their answers arrive, also the
// work those answers start in turn (a list read back is checked for presence), and what the
// answers posted (rows shown, rows deleted) happen.
inline void settle() {
    while (WorkerFlow::workers().waitForDone(30'000)) {
        QTest::qWait(20);
        if (WorkerFlow::workers().activeThreadCount() == 0) break;
    }
    QTest::qWait(20);
}

}  // namespace qm::testing
