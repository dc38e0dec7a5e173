#pragma once

#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/model/FolderChoosing.h"
#include "app/model/WorkerFlow.h"
#include "app/screens/SettingsLinks.h"
#include "app/screens/Workspace.h"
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

// The button of an open question with the given text.
inline QPushButton* buttonOf(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) return static_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Lets every save and store call the model started finish, and their answers arrive.
inline void settle() {
    WorkerFlow::workers().waitForDone(10'000);
    QTest::qWait(20);
}

}  // namespace qm::testing
