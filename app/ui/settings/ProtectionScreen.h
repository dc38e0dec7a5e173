#pragma once

#include "app/ui/kit/SettingsPage.h"

namespace qm {

class AlwaysKeepCard;
class AppModel;
class ProtectionProfileCard;
class SettingsLinks;

// "Protection & exclusions": the protection rules of the profile as switches, and the Always
// keep list. It holds no copy of either; both cards follow the model.
class ProtectionScreen final : public SettingsPage {
    Q_OBJECT

public:
    ProtectionScreen(AppModel& model, SettingsLinks& links, QWidget* parent = nullptr);

    ProtectionProfileCard& profileCard() const { return *profile_; }
    AlwaysKeepCard& alwaysKeepCard() const { return *alwaysKeep_; }

private:
    void retranslate();

    AppModel& model_;
    ProtectionProfileCard* profile_;
    AlwaysKeepCard* alwaysKeep_;
};

}  // namespace qm
