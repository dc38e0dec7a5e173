#pragma once

#include <functional>

#include <QUrl>

namespace qm {

// The system settings' panes where the user grants Full Disk Access or allows the helper among
// the Login Items, each by the settings' own address.
class SystemSettingsPanes {
public:
    static constexpr const char* fullDiskAccessAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    static constexpr const char* loginItemsAddress =
        "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

    // `open` asks the desktop to bring a pane forward. None: nothing opens, for a desktop without
    // these panes, which would only ask the user for a program to open such an address.
    explicit SystemSettingsPanes(std::function<void(const QUrl&)> open = {}) : open_(std::move(open)) {}

    // Each hands its pane's address to `open` when it makes a valid URL; the answer is not used.
    void openFullDiskAccessSettings() const { openPane(fullDiskAccessAddress); }
    void openLoginItemsSettings() const { openPane(loginItemsAddress); }

private:
    void openPane(const char* address) const {
        const QUrl url(QString::fromLatin1(address));
        if (url.isValid() && open_) open_(url);
    }

    std::function<void(const QUrl&)> open_;
};

}  // namespace qm
