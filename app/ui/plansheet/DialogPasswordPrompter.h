#pragma once

#include "app/model/PasswordPrompting.h"

namespace qm {

class Localizer;

// The password check's dialog: a PasswordDialog opened window-modal over the window in front
// (the plan sheet while a plan is confirmed), with open(), never exec(), so the app keeps
// drawing while the worker waits in PAM.
class DialogPasswordPrompter final : public PasswordPrompting {
public:
    explicit DialogPasswordPrompter(Localizer& localizer) : localizer_(localizer) {}

    void askPassword(const std::string& reason, const std::string& cancelTitle, Answer answer) override;

private:
    Localizer& localizer_;
};

}  // namespace qm
