#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/SystemSettingsPanes.h"

namespace qm {
namespace {

// Each opener hands the desktop its pane's address, unchanged; without a desktop that has the
// panes nothing is asked of anyone.
TEST(SystemSettingsPanes, EachOpenerHandsItsPanesAddressToTheDesktop) {
    std::vector<std::string> opened;
    const SystemSettingsPanes panes([&opened](const QUrl& url) { opened.push_back(url.toString().toStdString()); });
    panes.openFullDiskAccessSettings();
    panes.openLoginItemsSettings();
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
                          "x-apple.systempreferences:com.apple.LoginItems-Settings.extension",
                      }));

    const SystemSettingsPanes none;
    none.openFullDiskAccessSettings();
    none.openLoginItemsSettings();
}

}  // namespace
}  // namespace qm
