#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/model/FolderChoosing.h"
#include "app/model/WorkerFlow.h"
#include "app/screens/SettingsLinks.h"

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
