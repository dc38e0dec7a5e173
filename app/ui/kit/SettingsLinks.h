#pragma once

#include <string>

namespace qm {

// What the settings screens ask of the desktop outside the app: show a file in the file manager
// and open the system's settings at a pane. An interface so tests can watch the calls.
class SettingsLinks {
public:
    virtual ~SettingsLinks() = default;
    // Shows the file selected in a file manager window, whether or not it exists.
    virtual void revealFile(const std::string& path) = 0;
    // Privacy & Security, Full Disk Access; nothing when the system has no such pane.
    virtual void openFullDiskAccessSettings() = 0;
    // Login Items; nothing when the system has no such pane.
    virtual void openLoginItemsSettings() = 0;
};

}  // namespace qm
