#pragma once

#include "app/screens/SettingsLinks.h"
#include "app/shell/PathActions.h"

namespace qm {

// The desktop's file manager for revealing a file, and the system settings' own addresses for
// its panes, handed to the desktop; where nothing handles those addresses nothing opens.
class DesktopSettingsLinks final : public SettingsLinks {
public:
    void revealFile(const std::string& path) override;
    void openFullDiskAccessSettings() override;
    void openLoginItemsSettings() override;

private:
    DesktopPathActions paths_;
};

}  // namespace qm
