#pragma once

#include "app/model/SystemSettingsPanes.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/SettingsLinks.h"

namespace qm {

// The desktop's file manager for revealing a file, and the system settings' panes by their own
// addresses; this desktop has none of those panes, so nothing opens for them.
class DesktopSettingsLinks final : public SettingsLinks {
public:
    void revealFile(const std::string& path) override;
    void openFullDiskAccessSettings() override;
    void openLoginItemsSettings() override;

private:
    DesktopPathActions paths_;
    SystemSettingsPanes panes_;
};

}  // namespace qm
